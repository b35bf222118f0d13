// Signatures by COSE algorithm: ES256 over a raw point or a certificate's key, Ed25519 over a
// raw key; a key of another credential, a changed message, a misshapen key and an unknown
// algorithm; and keys of certificates, held to the one curve each algorithm names.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "curve_keys.hpp"
#include "softkey/credential_key.hpp"
#include "webauthn/credential_public_key.hpp"
#include "webauthn/signature_check.hpp"

namespace {

using qvd::webauthn::read_credential_public_key;
using qvd::webauthn::verify_signature;
using softkey::Bytes;
using softkey::CredentialKey;

CredentialKey credential(std::int64_t alg, std::uint8_t seed_byte) {
  return *CredentialKey::from_seed(alg, Bytes(32, seed_byte));
}

Bytes raw_key(const CredentialKey& key) { return read_credential_public_key(key.cose_key()).raw; }

const Bytes kMessage = softkey::bytes_of("authenticator data | client data hash");

struct SignatureCase {
  std::string name;
  std::int32_t alg;
  Bytes key;
  Bytes message;
  Bytes signature;
  std::optional<bool> expected;
};

std::vector<SignatureCase> signature_cases() {
  const CredentialKey es256 = credential(-7, 0x11);
  const CredentialKey other_es256 = credential(-7, 0x22);
  const CredentialKey eddsa = credential(-8, 0x33);
  const CredentialKey other_eddsa = credential(-8, 0x44);
  const Bytes changed = softkey::bytes_of("authenticator data | another hash");
  const Bytes point = raw_key(es256);
  const Bytes short_point(point.begin(), point.end() - 1);
  return {
      {"es256", -7, raw_key(es256), kMessage, es256.sign(kMessage), true},
      {"es256 another credential's key", -7, raw_key(other_es256), kMessage, es256.sign(kMessage), false},
      {"es256 another message", -7, raw_key(es256), changed, es256.sign(kMessage), false},
      {"es256 a signature not in DER", -7, raw_key(es256), kMessage, Bytes(64, 0x01), false},
      {"es256 a point cut short", -7, short_point, kMessage, es256.sign(kMessage), false},
      {"es256 an Ed25519 key", -7, raw_key(eddsa), kMessage, eddsa.sign(kMessage), false},
      {"eddsa", -8, raw_key(eddsa), kMessage, eddsa.sign(kMessage), true},
      {"eddsa another credential's key", -8, raw_key(other_eddsa), kMessage, eddsa.sign(kMessage), false},
      {"eddsa another message", -8, raw_key(eddsa), changed, eddsa.sign(kMessage), false},
      {"eddsa a P-256 point", -8, raw_key(es256), kMessage, es256.sign(kMessage), false},
      {"RS256 cannot be checked", -257, raw_key(es256), kMessage, es256.sign(kMessage), std::nullopt},
      {"no algorithm cannot be checked", 0, raw_key(eddsa), kMessage, eddsa.sign(kMessage), std::nullopt},
  };
}

TEST(VerifySignature, ByAlgorithmWithARawKey) {
  for (const SignatureCase& c : signature_cases()) {
    EXPECT_EQ(verify_signature(c.alg, c.key, c.message, c.signature), c.expected) << c.name;
  }
}

struct CurveCase {
  std::int32_t alg;
  std::string curve;
  std::optional<bool> expected;
};

// Every key signs the message as its kind signs; only the algorithm's own curve verifies.
TEST(VerifySignature, ByAlgorithmOnlyOnItsCurve) {
  const std::vector<CurveCase> cases = {
      {-7, "P-256", true},     {-7, "P-384", false},     {-7, "P-521", false}, {-7, "secp256k1", false},
      {-7, "Ed25519", false},  {-8, "Ed25519", true},    {-8, "Ed448", false}, {-8, "P-256", false},
      {-257, "P-256", std::nullopt},
  };
  for (const CurveCase& c : cases) {
    const webauthn_test::Pkey key = webauthn_test::key_on(c.curve);
    ASSERT_NE(key, nullptr) << c.curve;
    const Bytes signature = webauthn_test::signature_of(key.get(), kMessage);
    ASSERT_FALSE(signature.empty()) << c.curve;
    EXPECT_EQ(verify_signature(c.alg, key.get(), kMessage, signature), c.expected) << c.alg << " " << c.curve;
  }
}

}  // namespace
