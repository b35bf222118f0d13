// libfido2 makes credentials on the software keys and gets assertions from them, and checks
// what the keys signed: the attestation (fido_cred_verify), the assertions (fido_assert_verify)
// and the hmac-secret outputs, under the PIN protocol it picks from each key's list.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "peer/peer_credentials.hpp"
#include "peer/peer_key.hpp"

namespace {

using namespace std::chrono_literals;
using peer::PeerKey;
using softkey::KeyConfig;

constexpr const char* kRpId = "example.com";

struct KeyCase {
  const char* name;
  KeyConfig config;
  const char* pin;  // nullptr: no PIN set
  int algorithm;
};

class PeerCredential : public ::testing::TestWithParam<KeyCase> {
 protected:
  void SetUp() override { ASSERT_EQ(peer.open_status, FIDO_OK) << fido_strerr(peer.open_status); }

  static KeyConfig config() {
    const KeyCase& c = GetParam();
    return c.pin ? c.config.with_pin(c.pin) : c.config;
  }

  // A credential with hmac-secret, made while the key waits for a touch that comes late.
  peer::Credential make(peer::CredentialRequest request = {}) {
    request.algorithm = GetParam().algorithm;
    peer::Credential credential = peer::credential_request(kRpId, request);
    peer.key.touch_after(350ms);
    EXPECT_EQ(fido_dev_make_cred(peer.device.get(), credential.get(), GetParam().pin), FIDO_OK);
    return credential;
  }

  std::vector<unsigned char> hmac_secret(const fido_cred_t* credential, std::vector<unsigned char> salts,
                                         const char* pin) {
    peer::Assertion assertion = peer::assertion_request(kRpId, {{peer::credential_id(credential)}, salts});
    peer.key.touch();
    EXPECT_EQ(fido_dev_get_assert(peer.device.get(), assertion.get(), pin), FIDO_OK);
    EXPECT_EQ(peer::verify_assertion(assertion.get(), 0, credential), FIDO_OK);
    return peer::hmac_secret_of(assertion.get());
  }

  PeerKey peer{config()};
};

TEST_P(PeerCredential, VerifiesTheAttestationAndAnAssertion) {
  const peer::Credential credential = make();
  EXPECT_STREQ(fido_cred_fmt(credential.get()), "packed");
  EXPECT_EQ(fido_cred_verify(credential.get()), FIDO_OK);
  EXPECT_EQ(fido_cred_flags(credential.get()) & 0x04, GetParam().pin ? 0x04 : 0x00) << "UV with the PIN only";

  peer::Assertion assertion = peer::assertion_request(kRpId, {{peer::credential_id(credential.get())}});
  peer.key.touch_after(250ms);
  ASSERT_EQ(fido_dev_get_assert(peer.device.get(), assertion.get(), GetParam().pin), FIDO_OK);
  ASSERT_EQ(fido_assert_count(assertion.get()), 1u);
  EXPECT_EQ(peer::verify_assertion(assertion.get(), 0, credential.get()), FIDO_OK);
  EXPECT_GT(fido_assert_sigcount(assertion.get(), 0), 0u);
}

TEST_P(PeerCredential, GivesHmacSecretOutputsForOneAndTwoSalts) {
  const peer::Credential credential = make();
  const std::vector<unsigned char> first(32, 0x11);
  const std::vector<unsigned char> second(32, 0x22);
  std::vector<unsigned char> both = first;
  both.insert(both.end(), second.begin(), second.end());

  const auto one = hmac_secret(credential.get(), first, nullptr);
  ASSERT_EQ(one.size(), 32u);
  EXPECT_EQ(hmac_secret(credential.get(), first, nullptr), one) << "the same salt gives the same output";
  const auto two = hmac_secret(credential.get(), both, nullptr);
  ASSERT_EQ(two.size(), 64u);
  EXPECT_EQ(std::vector<unsigned char>(two.begin(), two.begin() + 32), one);
  EXPECT_EQ(std::vector<unsigned char>(two.begin() + 32, two.end()), hmac_secret(credential.get(), second, nullptr));
  EXPECT_NE(hmac_secret(credential.get(), second, nullptr), one);
}

TEST_P(PeerCredential, FindsDiscoverableCredentialsWithoutAnAllowList) {
  const peer::Credential older = make({.resident = true, .user = "alice"});
  const peer::Credential newer = make({.resident = true, .user = "bob"});
  peer::Assertion assertion = peer::assertion_request(kRpId, {});
  peer.key.touch();
  ASSERT_EQ(fido_dev_get_assert(peer.device.get(), assertion.get(), GetParam().pin), FIDO_OK);
  ASSERT_EQ(fido_assert_count(assertion.get()), 2u);
  EXPECT_EQ(peer::verify_assertion(assertion.get(), 0, newer.get()), FIDO_OK) << "the most recent first";
  EXPECT_EQ(peer::verify_assertion(assertion.get(), 1, older.get()), FIDO_OK);
}

TEST_P(PeerCredential, ProbesWithoutATouch) {
  const peer::Credential credential = make();
  peer::Assertion assertion =
      peer::assertion_request(kRpId, {.allowed = {peer::credential_id(credential.get())}, .up = FIDO_OPT_FALSE});
  ASSERT_EQ(fido_dev_get_assert(peer.device.get(), assertion.get(), nullptr), FIDO_OK);
  EXPECT_EQ(fido_assert_flags(assertion.get(), 0) & 0x01, 0) << "no user presence";
  EXPECT_EQ(peer::verify_assertion(assertion.get(), 0, credential.get()), FIDO_OK);
}

TEST_P(PeerCredential, FindsNoCredentialMadeForAnotherRelyingParty) {
  const peer::Credential credential = make();
  peer::Assertion assertion = peer::assertion_request("other.example", {{peer::credential_id(credential.get())}});
  peer.key.touch();
  EXPECT_EQ(fido_dev_get_assert(peer.device.get(), assertion.get(), GetParam().pin), FIDO_ERR_NO_CREDENTIALS);
}

// A key with a PIN, where libfido2 verifies the user when given the PIN.
class PeerCredentialWithPin : public PeerCredential {};

TEST_P(PeerCredentialWithPin, GivesOtherHmacSecretOutputsWithTheUserVerified) {
  const peer::Credential credential = make();
  const std::vector<unsigned char> salt(32, 0x5A);
  const auto verified = hmac_secret(credential.get(), salt, GetParam().pin);
  EXPECT_EQ(hmac_secret(credential.get(), salt, GetParam().pin), verified);
  EXPECT_NE(hmac_secret(credential.get(), salt, nullptr), verified);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, PeerCredential,
    ::testing::Values(KeyCase{"Ctap21Es256", KeyConfig::ctap21(), nullptr, COSE_ES256},
                      KeyCase{"Ctap21Es256WithPin", KeyConfig::ctap21(), "1234", COSE_ES256},
                      KeyCase{"Ctap21EdDsaWithPin", KeyConfig::ctap21(), "1234", COSE_EDDSA},
                      KeyCase{"Ctap21PreEdDsa", KeyConfig::ctap21_pre(), nullptr, COSE_EDDSA},
                      KeyCase{"Ctap21PreWithPin", KeyConfig::ctap21_pre(), "1234", COSE_ES256},
                      KeyCase{"Ctap20", KeyConfig::ctap20(), nullptr, COSE_ES256},
                      KeyCase{"Ctap20WithPin", KeyConfig::ctap20(), "1234", COSE_ES256}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Keys, PeerCredentialWithPin,
    ::testing::Values(KeyCase{"Ctap21", KeyConfig::ctap21(), "1234", COSE_ES256},
                      KeyCase{"Ctap21Pre", KeyConfig::ctap21_pre(), "1234", COSE_EDDSA},
                      KeyCase{"Ctap20", KeyConfig::ctap20(), "1234", COSE_ES256}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
