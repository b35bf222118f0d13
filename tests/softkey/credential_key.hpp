#pragma once
// The key pair of a credential: ES256 (P-256, ECDSA with SHA-256) or EdDSA (Ed25519), made from
// 32 bytes of seed, so that what a credential id carries can make the same key pair again.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>

#include "qvd/cbor/value.hpp"
#include "softkey/key_crypto.hpp"

namespace softkey {

inline constexpr std::int64_t kCoseEdDsa = -8;

class CredentialKey {
 public:
  // std::nullopt for an algorithm the key does not make, or (ES256) a seed that is no P-256
  // private scalar (0, or not below the group order).
  static std::optional<CredentialKey> from_seed(std::int64_t algorithm, std::span<const std::uint8_t> seed);

  std::int64_t algorithm() const { return algorithm_; }
  // The public key as a COSE_Key: EC2 on P-256, or OKP on Ed25519.
  qvd::cbor::Value cose_key() const;
  // ES256: a DER-encoded ECDSA signature over SHA-256 of the message; EdDSA: the 64-byte
  // Ed25519 signature of the message.
  Bytes sign(std::span<const std::uint8_t> message) const;

 private:
  explicit CredentialKey(EcKey key) : algorithm_(kCoseEs256), p256_(std::move(key)) {}
  explicit CredentialKey(std::shared_ptr<evp_pkey_st> key) : algorithm_(kCoseEdDsa), ed25519_(std::move(key)) {}

  std::int64_t algorithm_;
  std::optional<EcKey> p256_;
  std::shared_ptr<evp_pkey_st> ed25519_;
};

}  // namespace softkey
