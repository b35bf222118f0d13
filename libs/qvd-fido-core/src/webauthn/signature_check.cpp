#include "webauthn/signature_check.hpp"

#include <openssl/obj_mac.h>
#include <openssl/objects.h>

#include <array>
#include <memory>

#include "webauthn/openssl_keys.hpp"

namespace qvd::webauthn {
namespace {

struct DigestContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// Ed25519 hashes the message itself: no digest is named for it.
bool verifies(EVP_PKEY* key, const EVP_MD* digest, std::span<const std::uint8_t> message,
              std::span<const std::uint8_t> signature) {
  if (key == nullptr) return false;
  std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(EVP_MD_CTX_new());
  return context && EVP_DigestVerifyInit(context.get(), nullptr, digest, nullptr, key) == 1 &&
         EVP_DigestVerify(context.get(), signature.data(), signature.size(), message.data(), message.size()) == 1;
}

// ES256 names one curve: an EC key on any other (P-384 say) is no ES256 key, whatever it signs.
bool is_p256_key(EVP_PKEY* key) {
  if (!EVP_PKEY_is_a(key, "EC")) return false;
  std::array<char, 64> name{};
  std::size_t length = 0;
  if (EVP_PKEY_get_group_name(key, name.data(), name.size(), &length) != 1) return false;
  return OBJ_sn2nid(name.data()) == NID_X9_62_prime256v1;
}

}  // namespace

std::optional<bool> verify_signature(std::int32_t alg, EVP_PKEY* key, std::span<const std::uint8_t> message,
                                     std::span<const std::uint8_t> signature) {
  switch (alg) {
    case kCoseEs256:
      return key != nullptr && is_p256_key(key) && verifies(key, EVP_sha256(), message, signature);
    case kCoseEdDsa:
      return key != nullptr && EVP_PKEY_is_a(key, "ED25519") && verifies(key, nullptr, message, signature);
    default:
      return std::nullopt;
  }
}

std::optional<bool> verify_signature(std::int32_t alg, std::span<const std::uint8_t> raw_public_key,
                                     std::span<const std::uint8_t> message, std::span<const std::uint8_t> signature) {
  switch (alg) {
    case kCoseEs256:
      return verify_signature(alg, p256_public_key(raw_public_key).get(), message, signature);
    case kCoseEdDsa:
      return verify_signature(alg, ed25519_public_key(raw_public_key).get(), message, signature);
    default:
      return std::nullopt;
  }
}

}  // namespace qvd::webauthn
