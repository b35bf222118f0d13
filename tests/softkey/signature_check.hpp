#pragma once
// For the key's own tests: signature checks with OpenSSL, ECDSA P-256 / SHA-256 on a public key
// given as an uncompressed point or inside a DER certificate, Ed25519 on a raw public key.

#include <openssl/evp.h>
#include <openssl/x509.h>

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace softkey::host {

// `digest` is none for Ed25519, which hashes the message itself.
inline bool verify_with(EVP_PKEY* key, std::span<const std::uint8_t> message, std::span<const std::uint8_t> signature,
                        const EVP_MD* digest = EVP_sha256()) {
  if (key == nullptr) return false;
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
  return context && EVP_DigestVerifyInit(context.get(), nullptr, digest, nullptr, key) == 1 &&
         EVP_DigestVerify(context.get(), signature.data(), signature.size(), message.data(), message.size()) == 1;
}

// `point` is 0x04 || x || y on P-256.
inline bool verify_with_point(std::span<const std::uint8_t> point, std::span<const std::uint8_t> message,
                              std::span<const std::uint8_t> signature) {
  // SubjectPublicKeyInfo for id-ecPublicKey on prime256v1, followed by the point.
  std::vector<std::uint8_t> info = {0x30, 0x59, 0x30, 0x13, 0x06, 0x07, 0x2a, 0x86, 0x48, 0xce, 0x3d, 0x02, 0x01,
                                    0x06, 0x08, 0x2a, 0x86, 0x48, 0xce, 0x3d, 0x03, 0x01, 0x07, 0x03, 0x42, 0x00};
  info.insert(info.end(), point.begin(), point.end());
  const unsigned char* in = info.data();
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(d2i_PUBKEY(nullptr, &in, static_cast<long>(info.size())),
                                                          EVP_PKEY_free);
  return verify_with(key.get(), message, signature);
}

inline bool verify_ed25519(std::span<const std::uint8_t> public_key, std::span<const std::uint8_t> message,
                           std::span<const std::uint8_t> signature) {
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(
      EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, public_key.data(), public_key.size()), EVP_PKEY_free);
  return verify_with(key.get(), message, signature, nullptr);
}

// The DER certificate at the start of `bytes` and its size; 0 when none is there.
inline std::size_t certificate_size(std::span<const std::uint8_t> bytes) {
  const unsigned char* in = bytes.data();
  std::unique_ptr<X509, decltype(&X509_free)> certificate(d2i_X509(nullptr, &in, static_cast<long>(bytes.size())),
                                                          X509_free);
  return certificate ? static_cast<std::size_t>(in - bytes.data()) : 0;
}

inline bool verify_with_certificate(std::span<const std::uint8_t> der, std::span<const std::uint8_t> message,
                                    std::span<const std::uint8_t> signature) {
  const unsigned char* in = der.data();
  std::unique_ptr<X509, decltype(&X509_free)> certificate(d2i_X509(nullptr, &in, static_cast<long>(der.size())),
                                                          X509_free);
  return certificate && verify_with(X509_get0_pubkey(certificate.get()), message, signature);
}

}  // namespace softkey::host
