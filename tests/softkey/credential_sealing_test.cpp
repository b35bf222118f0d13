// Sealed credential ids: what one holds comes back whole, and only for the secret and relying
// party it was sealed with.

#include "softkey/credential_sealing.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace softkey {
namespace {

const Bytes kSecret(32, 0x5E);
const Bytes kRpIdHash = sha256(bytes_of("example.com"));

TEST(CredentialSealing, GivesBackTheKeyPairAndCredRandoms) {
  for (const std::int64_t algorithm : {kCoseEs256, kCoseEdDsa}) {
    for (const bool hmac_secret : {false, true}) {
      const SealedCredential sealed = seal_credential(kSecret, kRpIdHash, algorithm, hmac_secret);
      const auto unsealed = unseal_credential(kSecret, kRpIdHash, sealed.id);
      ASSERT_TRUE(unsealed.has_value());
      EXPECT_EQ(unsealed->key.algorithm(), algorithm);
      EXPECT_EQ(unsealed->key.cose_key(), sealed.key.cose_key());
      EXPECT_EQ(unsealed->cred_random, sealed.cred_random);
      EXPECT_EQ(unsealed->cred_random_uv, sealed.cred_random_uv);
      EXPECT_EQ(sealed.cred_random.empty(), !hmac_secret);
      EXPECT_EQ(sealed.cred_random == sealed.cred_random_uv, !hmac_secret) << "both empty, or two of their own";
    }
  }
}

TEST(CredentialSealing, MakesANewCredentialEachTime) {
  const SealedCredential first = seal_credential(kSecret, kRpIdHash, kCoseEs256, true);
  const SealedCredential second = seal_credential(kSecret, kRpIdHash, kCoseEs256, true);
  EXPECT_NE(first.id, second.id);
  EXPECT_NE(first.key.cose_key(), second.key.cose_key());
  EXPECT_NE(first.cred_random, second.cred_random);
}

struct ForeignCase {
  const char* name;
  std::function<void(Bytes& secret, Bytes& rp_id_hash, Bytes& id)> change;
};

void PrintTo(const ForeignCase& c, std::ostream* out) { *out << c.name; }

class ForeignId : public ::testing::TestWithParam<ForeignCase> {};

TEST_P(ForeignId, IsNotRecognised) {
  Bytes secret = kSecret;
  Bytes rp_id_hash = kRpIdHash;
  Bytes id = seal_credential(kSecret, kRpIdHash, kCoseEdDsa, true).id;
  GetParam().change(secret, rp_id_hash, id);
  EXPECT_FALSE(unseal_credential(secret, rp_id_hash, id).has_value());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ForeignId,
    ::testing::Values(ForeignCase{"AnotherSecret", [](Bytes& secret, Bytes&, Bytes&) { secret[0] ^= 0x01; }},
                      ForeignCase{"AnotherRelyingParty", [](Bytes&, Bytes& rp_id_hash,
                                                            Bytes&) { rp_id_hash = sha256(bytes_of("example.org")); }},
                      ForeignCase{"AnotherAlgorithm", [](Bytes&, Bytes&, Bytes& id) { id[1] ^= 0x01; }},
                      ForeignCase{"HmacSecretAdded", [](Bytes&, Bytes&, Bytes& id) { id[2] ^= 0x01; }},
                      ForeignCase{"AnotherNonce", [](Bytes&, Bytes&, Bytes& id) { id[20] ^= 0x80; }},
                      ForeignCase{"AnotherTag", [](Bytes&, Bytes&, Bytes& id) { id.back() ^= 0x01; }},
                      ForeignCase{"Shortened", [](Bytes&, Bytes&, Bytes& id) { id.pop_back(); }},
                      ForeignCase{"Lengthened", [](Bytes&, Bytes&, Bytes& id) { id.push_back(0); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace softkey
