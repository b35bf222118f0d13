// Signatures by COSE algorithm: ES256 over a raw point or a certificate's key, Ed25519 over a
// raw key; a key of another credential, a changed message, a misshapen key and an unknown
// algorithm.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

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

}  // namespace
