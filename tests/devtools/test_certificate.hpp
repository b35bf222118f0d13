/*
 * Builds an X.509 certificate in memory and returns its DER bytes, so callers have no OpenSSL
 * object to free. make_certificate fills in the names through add_text and the extensions through
 * add_extension, then signs the result; CertificateShape picks the variant. The P-256 key is made
 * anew on each call, so the public key, the signature and thus the bytes differ between two calls,
 * while names, dates and serial stay the same.
 */
#pragma once
// Certificates made for the JWT tool's tests, with OpenSSL: one holding every field the tool
// describes, and variants of its extensions.

#include <openssl/evp.h>
#include <openssl/x509v3.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zo::devtools::testing_support {

struct CertificateShape {
  bool ca = true;
  // 0 leaves the extension out; 2 writes the same one twice.
  int alternative_name_extensions = 1;
};

inline void add_extension(X509* certificate, int nid, const char* value) {
  X509V3_CTX context;
  X509V3_set_ctx_nodb(&context);
  X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
  X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
  // The certificate takes a copy, placed last by -1, so the original still has to be freed here.
  X509_add_ext(certificate, extension, -1);
  X509_EXTENSION_free(extension);
}

// `set` 0 opens a relative name of its own, -1 joins the previous one.
inline void add_text(X509_NAME* name, const char* field, const char* value, int set) {
  X509_NAME_add_entry_by_txt(name, field, MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(value), -1, -1, set);
}

// Subject: CN=Leaf Ü, O=Example + OU=Keys, C=JP, L=Tokyo, ST=Tokyo-to, emailAddress=…,
// 1.2.3.4=custom; serial 0x80 (written 0080); valid 2024-03-05 09:07:03 to 2034-12-25 23:59:59.
inline std::vector<std::uint8_t> make_certificate(const CertificateShape& shape) {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  X509* certificate = X509_new();
  // The version field counts from zero: 2 means version 3, the one that may carry extensions.
  X509_set_version(certificate, 2);
  // 0x80 has its top bit set, so DER puts a zero byte before it to keep the integer positive. That
  // gives the two bytes 0080.
  ASN1_INTEGER_set(X509_get_serialNumber(certificate), 0x80);
  ASN1_TIME_set_string(X509_getm_notBefore(certificate), "20240305090703Z");
  ASN1_TIME_set_string(X509_getm_notAfter(certificate), "20341225235959Z");
  X509_NAME* name = X509_NAME_new();
  add_text(name, "CN", "Leaf Ü", 0);
  add_text(name, "O", "Example", 0);
  add_text(name, "OU", "Keys", -1);
  add_text(name, "C", "JP", 0);
  add_text(name, "L", "Tokyo", 0);
  add_text(name, "ST", "Tokyo-to", 0);
  add_text(name, "emailAddress", "keys@example.com", 0);
  add_text(name, "1.2.3.4", "custom", 0);
  X509_set_subject_name(certificate, name);
  X509_NAME* issuer = X509_NAME_new();
  add_text(issuer, "CN", "Root", 0);
  X509_set_issuer_name(certificate, issuer);
  X509_set_pubkey(certificate, key);
  add_extension(certificate, NID_basic_constraints, shape.ca ? "critical,CA:TRUE" : "CA:FALSE");
  for (int i = 0; i < shape.alternative_name_extensions; ++i) {
    add_extension(certificate, NID_subject_alt_name,
                  "DNS:key.example.com,email:a\"b@example.com,URI:https://example.com/x,IP:192.0.2.1,RID:1.2.3.5");
  }
  // Signed after the last change, since the signature covers the names, dates, key and extensions
  // set above.
  X509_sign(certificate, key, EVP_sha256());
  // With a null pointer i2d_X509 allocates the buffer itself, hence the OPENSSL_free once the
  // bytes are copied.
  unsigned char* der = nullptr;
  const int length = i2d_X509(certificate, &der);
  std::vector<std::uint8_t> bytes(der, der + length);
  OPENSSL_free(der);
  X509_NAME_free(name);
  X509_NAME_free(issuer);
  X509_free(certificate);
  EVP_PKEY_free(key);
  return bytes;
}

}  // namespace zo::devtools::testing_support
