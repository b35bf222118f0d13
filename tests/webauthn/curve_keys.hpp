#pragma once
// Keys on the curves an attestation may come with, and what they sign: ES256 and EdDSA each
// name one curve (P-256, Ed25519), while a certificate can carry a key on any other.

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace webauthn_test {

using Bytes = std::vector<std::uint8_t>;

struct PkeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using Pkey = std::unique_ptr<EVP_PKEY, PkeyFree>;

struct X509Free {
  void operator()(X509* certificate) const { X509_free(certificate); }
};

// "P-256", "P-384", "P-521" and "secp256k1" make EC keys; "Ed25519" and "Ed448" Edwards keys.
inline Pkey key_on(const std::string& curve) {
  if (curve == "Ed25519" || curve == "Ed448") return Pkey(EVP_PKEY_Q_keygen(nullptr, nullptr, curve.c_str()));
  return Pkey(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", curve.c_str()));
}

// ECDSA with SHA-256 (DER) for EC keys, the Edwards signature of the message itself otherwise.
inline Bytes signature_of(EVP_PKEY* key, std::span<const std::uint8_t> message) {
  const bool edwards = EVP_PKEY_is_a(key, "ED25519") || EVP_PKEY_is_a(key, "ED448");
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  std::size_t length = 0;
  if (EVP_DigestSignInit(context.get(), nullptr, edwards ? nullptr : EVP_sha256(), nullptr, key) != 1 ||
      EVP_DigestSign(context.get(), nullptr, &length, message.data(), message.size()) != 1) {
    return {};
  }
  Bytes signature(length);
  if (EVP_DigestSign(context.get(), signature.data(), &length, message.data(), message.size()) != 1) return {};
  signature.resize(length);
  return signature;
}

// A self-signed certificate (DER) for the key, subject CN=`common_name`.
inline Bytes self_signed_certificate(EVP_PKEY* key, const std::string& common_name) {
  std::unique_ptr<X509, X509Free> certificate(X509_new());
  X509_set_version(certificate.get(), 2);
  ASN1_INTEGER_set(X509_get_serialNumber(certificate.get()), 1);
  X509_gmtime_adj(X509_getm_notBefore(certificate.get()), 0);
  X509_gmtime_adj(X509_getm_notAfter(certificate.get()), 3600);
  X509_NAME* name = X509_get_subject_name(certificate.get());
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_UTF8, reinterpret_cast<const unsigned char*>(common_name.c_str()), -1,
                             -1, 0);
  X509_set_issuer_name(certificate.get(), name);
  X509_set_pubkey(certificate.get(), key);
  const bool edwards = EVP_PKEY_is_a(key, "ED25519") || EVP_PKEY_is_a(key, "ED448");
  if (X509_sign(certificate.get(), key, edwards ? nullptr : EVP_sha256()) <= 0) return {};
  const int size = i2d_X509(certificate.get(), nullptr);
  Bytes der(static_cast<std::size_t>(size));
  unsigned char* out = der.data();
  i2d_X509(certificate.get(), &out);
  return der;
}

}  // namespace webauthn_test
