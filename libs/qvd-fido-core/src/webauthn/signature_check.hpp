#pragma once
// Signatures of credentials and attestation keys, by COSE algorithm: -7 (ES256) is ECDSA over
// P-256 with SHA-256 and a DER-encoded signature, -8 (EdDSA) is Ed25519. Any other algorithm
// cannot be checked; a key or signature of the wrong form, or a key on another curve (an EC key
// other than P-256, an Ed448 key), simply does not verify.

#include <openssl/evp.h>

#include <cstdint>
#include <optional>
#include <span>

namespace qvd::webauthn {

inline constexpr std::int32_t kCoseEs256 = -7;
inline constexpr std::int32_t kCoseEdDsa = -8;

// Whether the signature over `message` verifies with `key`; none for an algorithm other than
// -7 and -8.
std::optional<bool> verify_signature(std::int32_t alg, EVP_PKEY* key, std::span<const std::uint8_t> message,
                                     std::span<const std::uint8_t> signature);

// The same with a credential's raw public key: the 65-byte point for -7, the 32 bytes for -8.
std::optional<bool> verify_signature(std::int32_t alg, std::span<const std::uint8_t> raw_public_key,
                                     std::span<const std::uint8_t> message, std::span<const std::uint8_t> signature);

}  // namespace qvd::webauthn
