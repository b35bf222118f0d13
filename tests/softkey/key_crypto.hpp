#pragma once
// The key's cryptography on OpenSSL 3: hashes, MACs, AES-256-CBC without padding, random bytes
// and P-256 keys (ECDH, ECDSA).

#include <cstdint>
#include <memory>
#include <optional>
#include <source_location>
#include <span>
#include <string_view>
#include <vector>

#include "qvd/cbor/value.hpp"

struct evp_pkey_st;

namespace softkey {

using Bytes = std::vector<std::uint8_t>;

// Failures of OpenSSL on valid input are programming errors of the model, not outcomes a test can
// provoke: this stops loudly, saying where, rather than letting the key answer with made-up bytes.
void require(bool condition, std::source_location where = std::source_location::current());

Bytes sha256(std::span<const std::uint8_t> data);
Bytes hmac_sha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data);
// HKDF-SHA-256 with a salt of 32 zero bytes, 32 bytes of output.
Bytes hkdf_sha256(std::span<const std::uint8_t> input_key, std::string_view info);
// AES-256-CBC without padding; std::nullopt when the key is not 32 bytes, the IV not 16 or the
// data not whole blocks.
std::optional<Bytes> aes256_cbc_encrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                                        std::span<const std::uint8_t> plaintext);
std::optional<Bytes> aes256_cbc_decrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                                        std::span<const std::uint8_t> ciphertext);
Bytes random_bytes(std::size_t count);
// Compares in time independent of where the inputs differ.
bool equal_secrets(std::span<const std::uint8_t> left, std::span<const std::uint8_t> right);

Bytes bytes_of(std::string_view text);

// A P-256 key: a key pair the key made, or a peer's public key.
class EcKey {
 public:
  static EcKey generate();
  // The key pair whose private scalar is `scalar` (32 bytes, big-endian); std::nullopt when the
  // scalar is 0 or not below the group order.
  static std::optional<EcKey> from_private_scalar(std::span<const std::uint8_t> scalar);
  // A peer's public key from its coordinates; std::nullopt when the point is not on the curve.
  static std::optional<EcKey> from_coordinates(std::span<const std::uint8_t> x, std::span<const std::uint8_t> y);

  // The uncompressed point: 0x04, x, y.
  Bytes public_point() const;
  Bytes x() const;
  Bytes y() const;
  // The x coordinate of the shared point (ECDH), std::nullopt on failure.
  std::optional<Bytes> shared_x(const EcKey& peer) const;
  // ECDSA with SHA-256, DER-encoded signature.
  Bytes sign(std::span<const std::uint8_t> message) const;
  // The public key as a COSE_Key map (EC2, P-256) with the algorithm given.
  qvd::cbor::Value cose_key(std::int64_t algorithm) const;
  // The OpenSSL key, for certificates made with it.
  evp_pkey_st* native() const { return key_.get(); }

 private:
  explicit EcKey(std::shared_ptr<evp_pkey_st> key) : key_(std::move(key)) {}
  std::shared_ptr<evp_pkey_st> key_;
};

// The COSE algorithm numbers the key uses.
inline constexpr std::int64_t kCoseEs256 = -7;
inline constexpr std::int64_t kCoseEcdhEsHkdf256 = -25;

// The peer key a COSE_Key map describes: kty 2, crv 1, 32-byte coordinates on the curve.
std::optional<EcKey> ec_key_from_cose(const qvd::cbor::Value& cose_key);

}  // namespace softkey
