#pragma once
// PIN/UV auth protocols one and two: how a shared secret is derived from the ECDH point, and how
// PINs and tokens are encrypted and messages authenticated under it.
//
//              one                                   two
// shared       SHA-256(Z), 32 bytes                  HKDF-SHA-256 HMAC key ‖ AES key, 64 bytes
// encrypt      AES-256-CBC, IV zero                  AES-256-CBC, random IV sent in front
// authenticate first 16 bytes of HMAC-SHA-256        HMAC-SHA-256 with the first 32 key bytes

#include <cstdint>
#include <span>
#include <vector>

#include "ctap2/secret_bytes.hpp"
#include "qvd/result.hpp"

namespace qvd::ctap2 {

enum class PinProtocolVersion : std::uint8_t { one = 1, two = 2 };

inline constexpr std::size_t kAesBlockSize = 16;

// The shared secret from the ECDH x-coordinate Z.
Result<SecretBytes> derive_shared_secret(PinProtocolVersion version, std::span<const std::uint8_t> z);

// Encrypts whole AES blocks (no padding is added). Protocol two draws a fresh IV and puts it in
// front of the cipher text.
Result<std::vector<std::uint8_t>> encrypt(PinProtocolVersion version, const SecretBytes& shared,
                                          std::span<const std::uint8_t> plaintext);
// The same with a given IV (protocol two); the IV is put in front.
Result<std::vector<std::uint8_t>> encrypt_with_iv(const SecretBytes& shared, std::span<const std::uint8_t, kAesBlockSize> iv,
                                                  std::span<const std::uint8_t> plaintext);
Result<SecretBytes> decrypt(PinProtocolVersion version, const SecretBytes& shared,
                            std::span<const std::uint8_t> ciphertext);

// The pinUvAuthParam of a message under a shared secret or a PIN/UV auth token. A failing HMAC
// fails: no request goes out with an empty or zero tag.
Result<std::vector<std::uint8_t>> authenticate(PinProtocolVersion version, std::span<const std::uint8_t> key,
                                               std::span<const std::uint8_t> message);

}  // namespace qvd::ctap2
