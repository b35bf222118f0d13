// The playground and libfido2 as two independent clients of one software key: a credential
// libfido2 makes for the playground's relying party authenticates in the playground with its
// signature checked, and one the playground registers gives libfido2 assertions that verify
// with the public key the playground reported.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fido/hex_text.hpp"
#include "fido/relying_parties.hpp"
#include "peer/peer_credentials.hpp"
#include "peer/peer_key.hpp"
#include "qvd/service.hpp"

namespace {

using peer::PeerKey;
using softkey::KeyConfig;

const std::string kPlaygroundRpId(qvd::fido::kPlaygroundRelyingParty.id);

struct AlgorithmCase {
  const char* name;
  int cose;
  const char* word;  // as the playground's request names it
};

class PlaygroundPeer : public ::testing::TestWithParam<AlgorithmCase> {
 protected:
  void SetUp() override { ASSERT_EQ(peer.open_status, FIDO_OK) << fido_strerr(peer.open_status); }

  qvd::ServiceAnswer touched(qvd::ServiceRequest request) {
    peer.key.touch();
    return service.handle_request(std::move(request), qvd::discarding_sink());
  }

  PeerKey peer{KeyConfig::ctap21()};
  qvd::DeviceService service{peer.hid, peer.clock};
};

// libfido2 gives an ES256 key as x | y and an EdDSA key as its 32 bytes; the playground's raw
// form puts 0x04 before a point.
std::string playground_key_hex(const fido_cred_t* credential) {
  std::vector<std::uint8_t> key(fido_cred_pubkey_ptr(credential),
                                fido_cred_pubkey_ptr(credential) + fido_cred_pubkey_len(credential));
  if (fido_cred_type(credential) == COSE_ES256) key.insert(key.begin(), 0x04);
  return qvd::fido::to_hex(key);
}

TEST_P(PlaygroundPeer, ACredentialLibfido2MadeAuthenticatesInThePlayground) {
  peer::CredentialRequest request{.algorithm = GetParam().cose, .hmac_secret = false};
  const peer::Credential credential = peer::credential_request(kPlaygroundRpId.c_str(), request);
  peer.key.touch();
  ASSERT_EQ(fido_dev_make_cred(peer.device.get(), credential.get(), nullptr), FIDO_OK);
  const std::string id = qvd::fido::to_hex(peer::credential_id(credential.get()));

  qvd::PlaygroundAuthenticateRequest authenticate{
      .user_verification = "preferred",
      .allow_credentials = {{id}},
      .known_credentials = {{.credential_id = id, .public_key_alg = GetParam().cose,
                             .public_key = playground_key_hex(credential.get())}}};
  auto answer = touched(qvd::PlaygroundAuthenticate{.request = authenticate});
  ASSERT_TRUE(answer.ok()) << answer.error();
  ASSERT_EQ((*answer)["assertions"].size(), 1u);
  EXPECT_EQ((*answer)["assertions"][0]["credentialId"], id);
  EXPECT_EQ((*answer)["assertions"][0]["signatureVerified"], true);
  EXPECT_EQ((*answer)["assertions"][0]["rpIdHashMatches"], true);
}

TEST_P(PlaygroundPeer, ACredentialThePlaygroundRegisteredVerifiesInLibfido2) {
  auto answer = touched(qvd::PlaygroundRegister{.request = {.user_name = "bob",
                                                            .resident_key = "discouraged",
                                                            .user_verification = "preferred",
                                                            .attestation = "direct",
                                                            .algorithms = {GetParam().word}}});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ((*answer)["attestationVerified"], true);
  const auto id = qvd::fido::from_hex((*answer)["credentialId"].get<std::string>());
  auto public_key = qvd::fido::from_hex((*answer)["publicKey"].get<std::string>());
  ASSERT_TRUE(id.ok() && public_key.ok());

  const peer::Assertion assertion = peer::assertion_request(kPlaygroundRpId.c_str(), {.allowed = {*id}});
  peer.key.touch();
  ASSERT_EQ(fido_dev_get_assert(peer.device.get(), assertion.get(), nullptr), FIDO_OK);
  int verified = FIDO_ERR_INTERNAL;
  if (GetParam().cose == COSE_EDDSA) {
    eddsa_pk_t* key = eddsa_pk_new();
    ASSERT_EQ(eddsa_pk_from_ptr(key, public_key->data(), public_key->size()), FIDO_OK);
    verified = fido_assert_verify(assertion.get(), 0, COSE_EDDSA, key);
    eddsa_pk_free(&key);
  } else {
    es256_pk_t* key = es256_pk_new();
    ASSERT_EQ(es256_pk_from_ptr(key, public_key->data(), public_key->size()), FIDO_OK);
    verified = fido_assert_verify(assertion.get(), 0, COSE_ES256, key);
    es256_pk_free(&key);
  }
  EXPECT_EQ(verified, FIDO_OK) << fido_strerr(verified);
}

INSTANTIATE_TEST_SUITE_P(Algorithms, PlaygroundPeer,
                         ::testing::Values(AlgorithmCase{"ES256", COSE_ES256, "es256"},
                                           AlgorithmCase{"EdDSA", COSE_EDDSA, "eddsa"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
