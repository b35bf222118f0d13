#include "softkey/credential_key.hpp"

#include <openssl/evp.h>

namespace softkey {
namespace {

using qvd::cbor::Value;

constexpr std::size_t kSeedSize = 32;
constexpr std::size_t kEd25519PublicKeySize = 32;

}  // namespace

std::optional<CredentialKey> CredentialKey::from_seed(std::int64_t algorithm, std::span<const std::uint8_t> seed) {
  if (seed.size() != kSeedSize) return std::nullopt;
  if (algorithm == kCoseEdDsa) {
    EVP_PKEY* key = EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, seed.data(), seed.size());
    require(key != nullptr);
    return CredentialKey(std::shared_ptr<EVP_PKEY>(key, EVP_PKEY_free));
  }
  if (algorithm != kCoseEs256) return std::nullopt;
  auto key = EcKey::from_private_scalar(seed);
  if (!key) return std::nullopt;
  return CredentialKey(std::move(*key));
}

qvd::cbor::Value CredentialKey::cose_key() const {
  if (p256_) return p256_->cose_key(kCoseEs256);
  Bytes x(kEd25519PublicKeySize);
  std::size_t size = x.size();
  require(EVP_PKEY_get_raw_public_key(ed25519_.get(), x.data(), &size) == 1 && size == x.size());
  return Value::map({{Value::integer(1), Value::integer(1)},
                     {Value::integer(3), Value::integer(kCoseEdDsa)},
                     {Value::integer(-1), Value::integer(6)},
                     {Value::integer(-2), Value::bytes(std::move(x))}});
}

Bytes CredentialKey::sign(std::span<const std::uint8_t> message) const {
  if (p256_) return p256_->sign(message);
  // Ed25519 hashes the message itself, so it takes no digest.
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  std::size_t size = 0;
  require(context && EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, ed25519_.get()) == 1 &&
          EVP_DigestSign(context.get(), nullptr, &size, message.data(), message.size()) == 1);
  Bytes signature(size);
  require(EVP_DigestSign(context.get(), signature.data(), &size, message.data(), message.size()) == 1);
  signature.resize(size);
  return signature;
}

}  // namespace softkey
