#include "softkey/attestation_certificate.hpp"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/evp.h>
#include <openssl/objects.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <memory>
#include <string>

#include "qvd/text.hpp"

namespace softkey {
namespace {

// Made once with the openssl tool: P-256, valid 2024-01-01 to 2099-12-31, CA true.
constexpr std::string_view kRootCertificate = R"(-----BEGIN CERTIFICATE-----
MIIB5DCCAYmgAwIBAgIBATAKBggqhkjOPQQDAjBYMQswCQYDVQQGEwJaWjEgMB4G
A1UECgwXU29mdCBLZXkgVGVzdCBBdXRob3JpdHkxJzAlBgNVBAMMHlNvZnQgS2V5
IFRlc3QgQXR0ZXN0YXRpb24gUm9vdDAgFw0yNDAxMDEwMDAwMDBaGA8yMDk5MTIz
MTIzNTk1OVowWDELMAkGA1UEBhMCWloxIDAeBgNVBAoMF1NvZnQgS2V5IFRlc3Qg
QXV0aG9yaXR5MScwJQYDVQQDDB5Tb2Z0IEtleSBUZXN0IEF0dGVzdGF0aW9uIFJv
b3QwWTATBgcqhkjOPQIBBggqhkjOPQMBBwNCAASTytFWMqyurkejYG69SuwgIuYu
HheIecQTKsC98mstkizk3er9u94bZBoU1jCnZhetPrBoqZjCNWgRAiIRd30Bo0Iw
QDAPBgNVHRMBAf8EBTADAQH/MA4GA1UdDwEB/wQEAwIBBjAdBgNVHQ4EFgQU6DRr
bnbeVAFpMYuoPueJ22GtjHUwCgYIKoZIzj0EAwIDSQAwRgIhAP7zyLaw5JY5ZFB0
ybEuCLqC+7zGAZBBSgjUvSa5UMg0AiEAuMsTr+EC6OUq3qQT0ZTmbPc21Tc4R0Sf
1EuNSjy6/KI=
-----END CERTIFICATE-----
)";

constexpr std::string_view kRootKey = R"(-----BEGIN PRIVATE KEY-----
MIGHAgEAMBMGByqGSM49AgEGCCqGSM49AwEHBG0wawIBAQQgaO0KcYmwVFqOyvaS
aaYDa50Wfx1spbiI1s9+ztS+ehihRANCAASTytFWMqyurkejYG69SuwgIuYuHheI
ecQTKsC98mstkizk3er9u94bZBoU1jCnZhetPrBoqZjCNWgRAiIRd30B
-----END PRIVATE KEY-----
)";

constexpr const char* kAaguidExtension = "1.3.6.1.4.1.45724.1.1.4";
// X.509 bounds a common name to 64 characters (ub-common-name).
constexpr std::size_t kMaxCommonNameCharacters = 64;
constexpr long kValiditySeconds = 20L * 365 * 24 * 3600;

using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;
using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;

std::unique_ptr<BIO, decltype(&BIO_free)> memory(std::string_view pem) {
  return {BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free};
}

struct Root {
  Certificate certificate{nullptr, X509_free};
  Key key{nullptr, EVP_PKEY_free};
};

const Root& root() {
  static const Root loaded = [] {
    Root root;
    root.certificate.reset(PEM_read_bio_X509(memory(kRootCertificate).get(), nullptr, nullptr, nullptr));
    root.key.reset(PEM_read_bio_PrivateKey(memory(kRootKey).get(), nullptr, nullptr, nullptr));
    require(root.certificate && root.key);
    return root;
  }();
  return loaded;
}

Bytes der_of(X509* certificate) {
  const int size = i2d_X509(certificate, nullptr);
  require(size > 0);
  Bytes der(static_cast<std::size_t>(size));
  unsigned char* out = der.data();
  require(i2d_X509(certificate, &out) == size);
  return der;
}

void add_name_entry(X509_NAME* name, const char* field, std::string_view value) {
  require(X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(value.data()),
                                     static_cast<int>(value.size()), -1, 0) == 1);
}

void add_extension(X509* certificate, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx(&context, nullptr, certificate, nullptr, nullptr, 0);
  std::unique_ptr<X509_EXTENSION, decltype(&X509_EXTENSION_free)> extension(
      X509V3_EXT_conf_nid(nullptr, &context, nid, value), X509_EXTENSION_free);
  require(extension && X509_add_ext(certificate, extension.get(), -1) == 1);
}

// The AAGUID as the extension holds it: an OCTET STRING of 16 bytes inside the extension's value.
void add_aaguid(X509* certificate, std::span<const std::uint8_t> aaguid) {
  Bytes inner{0x04, static_cast<std::uint8_t>(aaguid.size())};
  inner.insert(inner.end(), aaguid.begin(), aaguid.end());
  std::unique_ptr<ASN1_OBJECT, decltype(&ASN1_OBJECT_free)> object(OBJ_txt2obj(kAaguidExtension, 1), ASN1_OBJECT_free);
  std::unique_ptr<ASN1_OCTET_STRING, decltype(&ASN1_OCTET_STRING_free)> value(ASN1_OCTET_STRING_new(),
                                                                             ASN1_OCTET_STRING_free);
  require(object && value && ASN1_OCTET_STRING_set(value.get(), inner.data(), static_cast<int>(inner.size())) == 1);
  std::unique_ptr<X509_EXTENSION, decltype(&X509_EXTENSION_free)> extension(
      X509_EXTENSION_create_by_OBJ(nullptr, object.get(), 0, value.get()), X509_EXTENSION_free);
  require(extension && X509_add_ext(certificate, extension.get(), -1) == 1);
}

}  // namespace

const Bytes& attestation_root_certificate() {
  static const Bytes der = der_of(root().certificate.get());
  return der;
}

Bytes issue_attestation_certificate(const EcKey& key, std::span<const std::uint8_t> aaguid, std::string_view serial) {
  Certificate certificate(X509_new(), X509_free);
  require(certificate != nullptr);
  const Bytes serial_bytes = random_bytes(8);
  std::unique_ptr<BIGNUM, decltype(&BN_free)> serial_number(
      BN_bin2bn(serial_bytes.data(), static_cast<int>(serial_bytes.size()), nullptr), BN_free);
  require(serial_number && X509_set_version(certificate.get(), X509_VERSION_3) == 1 &&
          BN_to_ASN1_INTEGER(serial_number.get(), X509_get_serialNumber(certificate.get())) != nullptr &&
          X509_gmtime_adj(X509_getm_notBefore(certificate.get()), 0) != nullptr &&
          X509_gmtime_adj(X509_getm_notAfter(certificate.get()), kValiditySeconds) != nullptr &&
          X509_set_issuer_name(certificate.get(), X509_get_subject_name(root().certificate.get())) == 1 &&
          X509_set_pubkey(certificate.get(), key.native()) == 1);
  X509_NAME* subject = X509_get_subject_name(certificate.get());
  add_name_entry(subject, "C", "ZZ");
  add_name_entry(subject, "O", "Soft Key");
  add_name_entry(subject, "OU", "Authenticator Attestation");
  const std::string common_name = "Soft Key Attestation " + std::string(serial);
  add_name_entry(subject, "CN", qvd::first_characters(common_name, kMaxCommonNameCharacters));
  add_extension(certificate.get(), NID_basic_constraints, "critical,CA:FALSE");
  if (aaguid.size() == 16) add_aaguid(certificate.get(), aaguid);
  require(X509_sign(certificate.get(), root().key.get(), EVP_sha256()) > 0);
  return der_of(certificate.get());
}

}  // namespace softkey
