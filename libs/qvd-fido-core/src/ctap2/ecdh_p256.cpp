#include "ctap2/ecdh_p256.hpp"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>

#include <algorithm>
#include <vector>

namespace qvd::ctap2 {
namespace {

constexpr const char* kCurveName = "prime256v1";
constexpr std::uint8_t kUncompressedPoint = 0x04;
constexpr std::size_t kUncompressedPointSize = 65;

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct PkeyCtxFree {
  void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};
struct ParamBuildFree {
  void operator()(OSSL_PARAM_BLD* build) const { OSSL_PARAM_BLD_free(build); }
};
struct ParamFree {
  void operator()(OSSL_PARAM* params) const { OSSL_PARAM_free(params); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtx = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;

Result<EcPoint> public_point_of(EVP_PKEY* key) {
  std::uint8_t encoded[kUncompressedPointSize];
  std::size_t length = 0;
  if (EVP_PKEY_get_octet_string_param(key, OSSL_PKEY_PARAM_PUB_KEY, encoded, sizeof encoded, &length) != 1 ||
      length != kUncompressedPointSize || encoded[0] != kUncompressedPoint) {
    return fail("ECDH: cannot read the public point");
  }
  EcPoint point;
  std::copy_n(encoded + 1, point.x.size(), point.x.begin());
  std::copy_n(encoded + 1 + point.x.size(), point.y.size(), point.y.begin());
  return point;
}

// The peer's public key; OpenSSL checks that the point lies on the curve when it is used.
Result<Pkey> peer_key(const EcPoint& point) {
  std::vector<std::uint8_t> encoded{kUncompressedPoint};
  encoded.insert(encoded.end(), point.x.begin(), point.x.end());
  encoded.insert(encoded.end(), point.y.begin(), point.y.end());

  std::unique_ptr<OSSL_PARAM_BLD, ParamBuildFree> build(OSSL_PARAM_BLD_new());
  if (!build ||
      OSSL_PARAM_BLD_push_utf8_string(build.get(), OSSL_PKEY_PARAM_GROUP_NAME, kCurveName, 0) != 1 ||
      OSSL_PARAM_BLD_push_octet_string(build.get(), OSSL_PKEY_PARAM_PUB_KEY, encoded.data(), encoded.size()) != 1) {
    return fail("ECDH: cannot describe the key's public point");
  }
  std::unique_ptr<OSSL_PARAM, ParamFree> params(OSSL_PARAM_BLD_to_param(build.get()));
  PkeyCtx context(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
  EVP_PKEY* key = nullptr;
  if (!params || !context || EVP_PKEY_fromdata_init(context.get()) != 1 ||
      EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_PUBLIC_KEY, params.get()) != 1) {
    return fail("ECDH: the key's public point is not a P-256 point");
  }
  return Pkey(key);
}

}  // namespace

void EphemeralKey::KeyFree::operator()(void* key) const { EVP_PKEY_free(static_cast<EVP_PKEY*>(key)); }

Result<EphemeralKey> EphemeralKey::generate() {
  auto key = generate_private_key();
  if (!key) return key.failure();
  if (auto computed = key->compute_public_point(); !computed) return computed.failure();
  return key;
}

Result<EphemeralKey> EphemeralKey::generate_private_key() {
  Pkey key(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", kCurveName));
  if (!key) return fail("ECDH: cannot generate a P-256 key");
  return EphemeralKey(std::unique_ptr<void, KeyFree>(key.release()), EcPoint{});
}

Result<void> EphemeralKey::compute_public_point() {
  auto point = public_point_of(static_cast<EVP_PKEY*>(key_.get()));
  if (!point) return point.failure();
  public_point_ = *point;
  return {};
}

Result<SecretBytes> EphemeralKey::shared_x(const EcPoint& peer) const {
  auto peer_public = peer_key(peer);
  if (!peer_public) return peer_public.failure();
  PkeyCtx context(EVP_PKEY_CTX_new(static_cast<EVP_PKEY*>(key_.get()), nullptr));
  std::size_t length = 0;
  if (!context || EVP_PKEY_derive_init(context.get()) != 1 ||
      EVP_PKEY_derive_set_peer_ex(context.get(), peer_public->get(), 1) != 1 ||
      EVP_PKEY_derive(context.get(), nullptr, &length) != 1) {
    return fail("ECDH: the key's public point is not a valid P-256 point");
  }
  SecretBytes shared(length);
  if (EVP_PKEY_derive(context.get(), shared.data(), &length) != 1 || length != Coordinate{}.size()) {
    return fail("ECDH: key agreement failed");
  }
  return shared;
}

}  // namespace qvd::ctap2
