// A credential's COSE key in its raw and PEM forms: ES256 and EdDSA keys as keys encode them,
// the PEM read back to the same key, and the shapes that give a key of type Unknown.

#include <gtest/gtest.h>
#include <openssl/core_names.h>
#include <openssl/pem.h>

#include <memory>
#include <string>
#include <vector>

#include "softkey/credential_key.hpp"
#include "webauthn/credential_public_key.hpp"

namespace {

using qvd::cbor::Value;
using qvd::webauthn::read_credential_public_key;
using softkey::Bytes;
using softkey::CredentialKey;

// The raw public key of a PEM text, as OpenSSL reads it back.
Bytes raw_key_of_pem(const std::string& pem, bool ec) {
  std::unique_ptr<BIO, decltype(&BIO_free)> in(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())), BIO_free);
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(PEM_read_bio_PUBKEY(in.get(), nullptr, nullptr, nullptr),
                                                          EVP_PKEY_free);
  if (!key) return {};
  Bytes raw(65);
  std::size_t size = raw.size();
  const int read = ec ? EVP_PKEY_get_octet_string_param(key.get(), OSSL_PKEY_PARAM_PUB_KEY, raw.data(), raw.size(), &size)
                      : EVP_PKEY_get_raw_public_key(key.get(), raw.data(), &size);
  if (read != 1) return {};
  raw.resize(size);
  return raw;
}

TEST(CredentialPublicKey, Es256KeyAsPointAndPem) {
  const CredentialKey key = *CredentialKey::from_seed(-7, Bytes(32, 0x5A));
  const auto read = read_credential_public_key(key.cose_key());
  EXPECT_EQ(read.alg, -7);
  EXPECT_EQ(read.type, "ES256");
  ASSERT_EQ(read.raw.size(), 65u);
  EXPECT_EQ(read.raw[0], 0x04);
  EXPECT_EQ(raw_key_of_pem(read.pem, true), read.raw);
}

TEST(CredentialPublicKey, EdDsaKeyAsItsBytesAndPem) {
  const CredentialKey key = *CredentialKey::from_seed(-8, Bytes(32, 0x5B));
  const auto read = read_credential_public_key(key.cose_key());
  EXPECT_EQ(read.alg, -8);
  EXPECT_EQ(read.type, "EdDSA");
  EXPECT_EQ(read.raw, *key.cose_key().find(-2)->as_bytes());
  EXPECT_EQ(raw_key_of_pem(read.pem, false), read.raw);
}

TEST(CredentialPublicKey, PemHasLinesOf64AndNoLineFeedAfterTheEndMarker) {
  const auto read = read_credential_public_key(CredentialKey::from_seed(-7, Bytes(32, 0x5C))->cose_key());
  EXPECT_TRUE(read.pem.starts_with("-----BEGIN PUBLIC KEY-----\n"));
  EXPECT_TRUE(read.pem.ends_with("\n-----END PUBLIC KEY-----"));
  std::size_t start = 0;
  while (start < read.pem.size()) {
    const std::size_t end = std::min(read.pem.find('\n', start), read.pem.size());
    EXPECT_LE(end - start, 64u);
    start = end + 1;
  }
}

// The type follows kty alone: the key's own alg is not consulted.
TEST(CredentialPublicKey, ShapesOfAnotherTypeAreUnknown) {
  const Value es256 = CredentialKey::from_seed(-7, Bytes(32, 0x5D))->cose_key();
  const Bytes x = *es256.find(-2)->as_bytes();
  struct Case {
    std::string name;
    Value key;
    std::string type;
  };
  const std::vector<Case> cases = {
      {"EC2 whose alg says EdDSA", Value::map({{Value::integer(1), Value::integer(2)}, {Value::integer(3), Value::integer(-8)},
                                               {Value::integer(-1), Value::integer(1)}, {Value::integer(-2), Value::bytes(x)},
                                               {Value::integer(-3), *es256.find(-3)}}),
       "ES256"},
      {"RSA", Value::map({{Value::integer(1), Value::integer(3)}, {Value::integer(3), Value::integer(-257)}}), "Unknown"},
      {"EC2 without y", Value::map({{Value::integer(1), Value::integer(2)}, {Value::integer(-2), Value::bytes(x)}}),
       "Unknown"},
      {"OKP with a short x", Value::map({{Value::integer(1), Value::integer(1)}, {Value::integer(-2), Value::bytes(Bytes(31))}}),
       "Unknown"},
      {"not a map", Value::bytes(x), "Unknown"},
  };
  for (const Case& c : cases) {
    const auto read = read_credential_public_key(c.key);
    EXPECT_EQ(read.type, c.type) << c.name;
    if (c.type == "Unknown") {
      EXPECT_EQ(read.alg, 0) << c.name;
      EXPECT_TRUE(read.raw.empty() && read.pem.empty()) << c.name;
    }
  }
}

}  // namespace
