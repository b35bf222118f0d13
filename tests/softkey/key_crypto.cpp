/*
 * Gives the software key its cryptography on top of OpenSSL: hashing, key derivation, AES-CBC
 * without padding, random bytes, and P-256 keys for signing and key agreement. Failures take two
 * routes: unsuitable input that a function checks for comes back as nullopt, while an OpenSSL step
 * that has no reason to fail goes through require, which ends the process. Keys built from outside
 * data pass through p256_builder and then key_from_params, and COSE keys reach them by way of
 * from_coordinates. The uncompressed point, 0x04 followed by x and y, is the form these steps
 * share.
 */
#include "softkey/key_crypto.hpp"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/ec.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>
#include <openssl/obj_mac.h>
#include <openssl/param_build.h>
#include <openssl/rand.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>


namespace softkey {
namespace {

// Carries the free function as a template argument, so the deleter has no state and each alias
// needs only the raw pointer. Early returns then release whatever was allocated.
template <class T, void (*Free)(T*)>
struct Freer {
  void operator()(T* pointer) const { Free(pointer); }
};
using PkeyContext = std::unique_ptr<EVP_PKEY_CTX, Freer<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, Freer<EVP_CIPHER_CTX, EVP_CIPHER_CTX_free>>;
using DigestContext = std::unique_ptr<EVP_MD_CTX, Freer<EVP_MD_CTX, EVP_MD_CTX_free>>;
using Group = std::unique_ptr<EC_GROUP, Freer<EC_GROUP, EC_GROUP_free>>;
using Point = std::unique_ptr<EC_POINT, Freer<EC_POINT, EC_POINT_free>>;
using Number = std::unique_ptr<BIGNUM, Freer<BIGNUM, BN_free>>;
using ParamBuilder = std::unique_ptr<OSSL_PARAM_BLD, Freer<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free>>;
using Params = std::unique_ptr<OSSL_PARAM, Freer<OSSL_PARAM, OSSL_PARAM_free>>;

// Bytes in a P-256 coordinate, and also in a private scalar. An uncompressed point is therefore 1
// + 2 * 32 = 65 bytes.
constexpr std::size_t kCoordinate = 32;

// Takes over the caller's reference: the key is freed with the last shared_ptr, and the caller
// must not free it.
std::shared_ptr<EVP_PKEY> own(EVP_PKEY* key) { return std::shared_ptr<EVP_PKEY>(key, EVP_PKEY_free); }

Group p256() { return Group(EC_GROUP_new_by_curve_name(NID_X9_62_prime256v1)); }

// `selection` tells OpenSSL whether the parameters describe a key pair or just a public key.
// Returns null instead of aborting so that the caller decides: from_private_scalar treats it as
// fatal, from_coordinates as bad input.
std::shared_ptr<EVP_PKEY> key_from_params(const ParamBuilder& builder, int selection) {
  Params params(OSSL_PARAM_BLD_to_param(builder.get()));
  PkeyContext context(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
  EVP_PKEY* key = nullptr;
  if (!params || !context || EVP_PKEY_fromdata_init(context.get()) <= 0 ||
      EVP_PKEY_fromdata(context.get(), &key, selection, params.get()) <= 0) {
    return nullptr;
  }
  return own(key);
}

// The builder refers to the bytes of `point` without copying them until OSSL_PARAM_BLD_to_param
// runs, so the caller's buffer must live until key_from_params returns. The same holds for a
// number pushed later.
ParamBuilder p256_builder(std::span<const std::uint8_t> point) {
  ParamBuilder builder(OSSL_PARAM_BLD_new());
  require(builder &&
          OSSL_PARAM_BLD_push_utf8_string(builder.get(), OSSL_PKEY_PARAM_GROUP_NAME, SN_X9_62_prime256v1, 0) &&
          OSSL_PARAM_BLD_push_octet_string(builder.get(), OSSL_PKEY_PARAM_PUB_KEY, point.data(), point.size()));
  return builder;
}

}  // namespace

// Unlike assert, this evaluates its condition in every build, which matters because the conditions
// are the OpenSSL calls themselves. Code after a require may rely on the step having succeeded.
void require(bool condition, std::source_location where) {
  if (condition) return;
  std::fprintf(stderr, "software key: OpenSSL refused a step at %s:%u: %s\n", where.file_name(), where.line(),
               ERR_error_string(ERR_get_error(), nullptr));
  std::abort();
}

Bytes sha256(std::span<const std::uint8_t> data) {
  Bytes digest(32);
  unsigned int size = 0;
  require(EVP_Digest(data.data(), data.size(), digest.data(), &size, EVP_sha256(), nullptr) == 1 && size == 32);
  return digest;
}

Bytes hmac_sha256(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data) {
  Bytes mac(32);
  unsigned int size = 0;
  // An empty span may have a null data(). This byte gives OpenSSL a real address instead, and
  // since the length passed is still 0 it is never read.
  static const std::uint8_t kEmpty = 0;
  require(HMAC(EVP_sha256(), key.empty() ? &kEmpty : key.data(), static_cast<int>(key.size()),
               data.empty() ? &kEmpty : data.data(), data.size(), mac.data(), &size) != nullptr &&
          size == 32);
  return mac;
}

// Runs HKDF's extract and expand steps in one derive call. Different `info` texts give unrelated
// keys from the same input key, so both sides must use exactly the same text.
Bytes hkdf_sha256(std::span<const std::uint8_t> input_key, std::string_view info) {
  const Bytes salt(32, 0);
  Bytes output(32);
  // Goes in as the room available in `output` and comes back as the number of bytes written.
  std::size_t size = output.size();
  PkeyContext context(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr));
  require(context && EVP_PKEY_derive_init(context.get()) > 0 &&
          EVP_PKEY_CTX_set_hkdf_md(context.get(), EVP_sha256()) > 0 &&
          EVP_PKEY_CTX_set1_hkdf_salt(context.get(), salt.data(), static_cast<int>(salt.size())) > 0 &&
          EVP_PKEY_CTX_set1_hkdf_key(context.get(), input_key.data(), static_cast<int>(input_key.size())) > 0 &&
          EVP_PKEY_CTX_add1_hkdf_info(context.get(), reinterpret_cast<const unsigned char*>(info.data()),
                                      static_cast<int>(info.size())) > 0 &&
          EVP_PKEY_derive(context.get(), output.data(), &size) > 0 && size == 32);
  return output;
}

namespace {

std::optional<Bytes> aes256_cbc(bool encrypt, std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                                std::span<const std::uint8_t> input) {
  // Without padding, only whole blocks can be processed: 32 bytes of input give 32 bytes of
  // output, while 20 bytes are refused. Checking here turns a bad length into nullopt; otherwise
  // the final step would fail and abort the process.
  if (key.size() != 32 || iv.size() != 16 || input.size() % 16 != 0) return std::nullopt;
  CipherContext context(EVP_CIPHER_CTX_new());
  // One spare block, because the EVP interface may in general write more than it was given in an
  // update; the resize below trims it.
  Bytes output(input.size() + 16);
  int written = 0;
  int final_written = 0;
  require(context &&
          EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data(), encrypt ? 1 : 0) == 1 &&
          EVP_CIPHER_CTX_set_padding(context.get(), 0) == 1 &&
          EVP_CipherUpdate(context.get(), output.data(), &written, input.data(), static_cast<int>(input.size())) == 1 &&
          EVP_CipherFinal_ex(context.get(), output.data() + written, &final_written) == 1);
  output.resize(static_cast<std::size_t>(written + final_written));
  return output;
}

}  // namespace

std::optional<Bytes> aes256_cbc_encrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                                        std::span<const std::uint8_t> plaintext) {
  return aes256_cbc(true, key, iv, plaintext);
}

std::optional<Bytes> aes256_cbc_decrypt(std::span<const std::uint8_t> key, std::span<const std::uint8_t> iv,
                                        std::span<const std::uint8_t> ciphertext) {
  return aes256_cbc(false, key, iv, ciphertext);
}

Bytes random_bytes(std::size_t count) {
  Bytes bytes(count);
  // A failing random source aborts, so the zero-filled buffer is never returned as if it were
  // random. A count of 0 gives an empty result without calling OpenSSL.
  if (count > 0) require(RAND_bytes(bytes.data(), static_cast<int>(count)) == 1);
  return bytes;
}

// CRYPTO_memcmp takes the same time wherever the first difference lies, which matters for PIN
// hashes and MACs. Lengths are compared first, as it needs equal sizes; two empty spans are equal
// and their pointers are not used.
bool equal_secrets(std::span<const std::uint8_t> left, std::span<const std::uint8_t> right) {
  return left.size() == right.size() && (left.empty() || CRYPTO_memcmp(left.data(), right.data(), left.size()) == 0);
}

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

EcKey EcKey::generate() {
  EVP_PKEY* key = EVP_EC_gen(SN_X9_62_prime256v1);
  require(key != nullptr);
  return EcKey(own(key));
}

// Takes the scalar as 32 big-endian bytes, leading zeros included, so the same scalar gives the
// same key each time.
std::optional<EcKey> EcKey::from_private_scalar(std::span<const std::uint8_t> scalar) {
  if (scalar.size() != kCoordinate) return std::nullopt;
  const Group group = p256();
  Number secret(BN_bin2bn(scalar.data(), static_cast<int>(scalar.size()), nullptr));
  require(group && secret);
  // A private scalar must lie between 1 and the group order minus 1. Zero would give the point at
  // infinity, and larger values would only repeat smaller scalars.
  if (BN_is_zero(secret.get()) || BN_cmp(secret.get(), EC_GROUP_get0_order(group.get())) >= 0) return std::nullopt;
  Point point(EC_POINT_new(group.get()));
  Bytes public_point(1 + 2 * kCoordinate);
  // Computes the public point as the secret times the curve's generator; the null arguments leave
  // out an optional second product. The import below is given both halves of the pair.
  require(point && EC_POINT_mul(group.get(), point.get(), secret.get(), nullptr, nullptr, nullptr) == 1 &&
          EC_POINT_point2oct(group.get(), point.get(), POINT_CONVERSION_UNCOMPRESSED, public_point.data(),
                             public_point.size(), nullptr) == public_point.size());
  ParamBuilder builder = p256_builder(public_point);
  require(OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_PRIV_KEY, secret.get()));
  auto key = key_from_params(builder, EVP_PKEY_KEYPAIR);
  require(key != nullptr);
  return EcKey(std::move(key));
}

std::optional<EcKey> EcKey::from_coordinates(std::span<const std::uint8_t> x, std::span<const std::uint8_t> y) {
  // Coordinates must have their full length: one whose leading zero byte was stripped has 31 bytes
  // and is refused.
  if (x.size() != kCoordinate || y.size() != kCoordinate) return std::nullopt;
  Bytes point{0x04};
  point.insert(point.end(), x.begin(), x.end());
  point.insert(point.end(), y.begin(), y.end());
  // Reading the point checks that it lies on the curve.
  const Group group = p256();
  Point decoded(EC_POINT_new(group.get()));
  require(group && decoded);
  // These coordinates may come from a peer, so a point off the curve is an ordinary refusal and
  // not a reason to abort.
  if (EC_POINT_oct2point(group.get(), decoded.get(), point.data(), point.size(), nullptr) != 1) return std::nullopt;
  auto key = key_from_params(p256_builder(point), EVP_PKEY_PUBLIC_KEY);
  if (!key) return std::nullopt;
  return EcKey(std::move(key));
}

Bytes EcKey::public_point() const {
  Bytes point(1 + 2 * kCoordinate);
  std::size_t size = 0;
  require(EVP_PKEY_get_octet_string_param(key_.get(), OSSL_PKEY_PARAM_ENCODED_PUBLIC_KEY, point.data(), point.size(),
                                          &size) == 1 &&
          size == point.size() && point[0] == 0x04);
  return point;
}

// Skips the prefix byte: x is bytes 1 to 32 of the point, and y() takes bytes 33 to 64.
Bytes EcKey::x() const {
  const Bytes point = public_point();
  return Bytes(point.begin() + 1, point.begin() + 1 + kCoordinate);
}

Bytes EcKey::y() const {
  const Bytes point = public_point();
  return Bytes(point.begin() + 1 + kCoordinate, point.end());
}

// ECDH: returns the raw x coordinate of the shared point, with no hash applied, so deriving keys
// from it is left to the caller. This key needs its private half; one made by from_coordinates can
// only be the peer. The first derive call only asks for the size.
std::optional<Bytes> EcKey::shared_x(const EcKey& peer) const {
  PkeyContext context(EVP_PKEY_CTX_new(key_.get(), nullptr));
  std::size_t size = 0;
  if (!context || EVP_PKEY_derive_init(context.get()) <= 0 ||
      EVP_PKEY_derive_set_peer(context.get(), peer.key_.get()) <= 0 ||
      EVP_PKEY_derive(context.get(), nullptr, &size) <= 0) {
    return std::nullopt;
  }
  Bytes shared(size);
  if (EVP_PKEY_derive(context.get(), shared.data(), &size) <= 0 || size != kCoordinate) return std::nullopt;
  return shared;
}

// Takes the message itself, not its digest, since SHA-256 is applied inside. The result is a
// DER-encoded ECDSA signature.
Bytes EcKey::sign(std::span<const std::uint8_t> message) const {
  DigestContext context(EVP_MD_CTX_new());
  std::size_t size = 0;
  require(context && EVP_DigestSignInit(context.get(), nullptr, EVP_sha256(), nullptr, key_.get()) == 1 &&
          EVP_DigestSign(context.get(), nullptr, &size, message.data(), message.size()) == 1);
  Bytes signature(size);
  require(EVP_DigestSign(context.get(), signature.data(), &size, message.data(), message.size()) == 1);
  // The first call reports the largest possible size, 72 bytes for P-256, but DER integers vary in
  // length, so the signature is often shorter and the unused tail must go.
  signature.resize(size);
  return signature;
}

qvd::cbor::Value EcKey::cose_key(std::int64_t algorithm) const {
  using qvd::cbor::Value;
  // Labels 1, 3, -1, -2, -3 are the key type (2, EC2), algorithm, curve (1, P-256), x and y. This
  // is CTAP's canonical order, as they encode to 01, 03, 20, 21, 22. `algorithm` is only written
  // into the map and does not change how sign() works.
  return Value::map({{Value::integer(1), Value::integer(2)},
                     {Value::integer(3), Value::integer(algorithm)},
                     {Value::integer(-1), Value::integer(1)},
                     {Value::integer(-2), Value::bytes(x())},
                     {Value::integer(-3), Value::bytes(y())}});
}

// The counterpart of cose_key. The algorithm label is not read, so the key comes out the same
// whichever algorithm it was labelled with. Missing members give nullopt; coordinate lengths and
// the curve equation are left to from_coordinates.
std::optional<EcKey> ec_key_from_cose(const qvd::cbor::Value& cose_key) {
  const auto* kty = cose_key.find(1);
  const auto* curve = cose_key.find(-1);
  const auto* x = cose_key.find(-2);
  const auto* y = cose_key.find(-3);
  if (kty == nullptr || curve == nullptr || x == nullptr || y == nullptr) return std::nullopt;
  if (kty->as_int() != 2 || curve->as_int() != 1 || x->as_bytes() == nullptr || y->as_bytes() == nullptr) {
    return std::nullopt;
  }
  return EcKey::from_coordinates(*x->as_bytes(), *y->as_bytes());
}

}  // namespace softkey
