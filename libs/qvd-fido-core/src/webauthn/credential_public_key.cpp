#include "webauthn/credential_public_key.hpp"

#include <openssl/bio.h>
#include <openssl/pem.h>

#include <memory>
#include <optional>

#include "webauthn/openssl_keys.hpp"
#include "webauthn/signature_check.hpp"

namespace qvd::webauthn {
namespace {

constexpr std::int64_t kKeyTypeLabel = 1;
constexpr std::int64_t kXLabel = -2;
constexpr std::int64_t kYLabel = -3;
constexpr std::int64_t kKeyTypeOkp = 1;
constexpr std::int64_t kKeyTypeEc2 = 2;
constexpr std::size_t kCoordinateSize = 32;

struct BioFree {
  void operator()(BIO* bio) const { BIO_free(bio); }
};

const cbor::Bytes* coordinate(const cbor::Value& key, std::int64_t label) {
  const cbor::Value* value = key.find(label);
  const cbor::Bytes* bytes = value ? value->as_bytes() : nullptr;
  return bytes && bytes->size() == kCoordinateSize ? bytes : nullptr;
}

// The SubjectPublicKeyInfo in PEM: lines of 64 characters, no line feed after the end marker.
std::string pem_of(EVP_PKEY* key) {
  std::unique_ptr<BIO, BioFree> out(BIO_new(BIO_s_mem()));
  if (!key || !out || PEM_write_bio_PUBKEY(out.get(), key) != 1) return {};
  char* data = nullptr;
  const long size = BIO_get_mem_data(out.get(), &data);
  std::string pem(data, static_cast<std::size_t>(size));
  if (!pem.empty() && pem.back() == '\n') pem.pop_back();
  return pem;
}

std::optional<CredentialPublicKey> es256_key(const cbor::Value& key) {
  const cbor::Bytes* x = coordinate(key, kXLabel);
  const cbor::Bytes* y = coordinate(key, kYLabel);
  if (!x || !y) return std::nullopt;
  CredentialPublicKey read{.alg = kCoseEs256, .type = "ES256", .raw = {0x04}};
  read.raw.insert(read.raw.end(), x->begin(), x->end());
  read.raw.insert(read.raw.end(), y->begin(), y->end());
  read.pem = pem_of(p256_public_key(read.raw).get());
  return read;
}

std::optional<CredentialPublicKey> eddsa_key(const cbor::Value& key) {
  const cbor::Bytes* x = coordinate(key, kXLabel);
  if (!x) return std::nullopt;
  CredentialPublicKey read{.alg = kCoseEdDsa, .type = "EdDSA", .raw = *x};
  read.pem = pem_of(ed25519_public_key(read.raw).get());
  return read;
}

}  // namespace

CredentialPublicKey read_credential_public_key(const cbor::Value& cose_key) {
  const cbor::Value* kty = cose_key.find(kKeyTypeLabel);
  const std::optional<std::int64_t> key_type = kty ? kty->as_int() : std::nullopt;
  std::optional<CredentialPublicKey> read;
  if (key_type == kKeyTypeEc2) read = es256_key(cose_key);
  if (key_type == kKeyTypeOkp) read = eddsa_key(cose_key);
  return read.value_or(CredentialPublicKey{});
}

}  // namespace qvd::webauthn
