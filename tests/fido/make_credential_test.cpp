// The core's own makeCredential on the selected key: statuses in the "response_status" form,
// time-outs told as the touch time-out, and the key always released.

#include "fido/make_credential.hpp"

#include <gtest/gtest.h>

#include "ctap2/make_credential_reply_pieces.hpp"
#include "ctap2/scripted_pin_key.hpp"
#include "fido/messages.hpp"
#include "service_fixture.hpp"

namespace {

using namespace std::chrono_literals;
using fido_test::ServiceOverSoftKeys;
using qvd::SecretText;
using qvd::ctap2::MakeCredentialParams;

constexpr const char* kPath = "/dev/hidraw4";
// The CTAPHID command CBOR is 0x10, and an initialisation packet sets the top bit of the command
// byte: 0x10 | 0x80 = 0x90.
constexpr std::uint8_t kCtaphidCbor = 0x90;
constexpr std::string_view kTouchTimeout = "USER_ACTION_TIMEOUT: キーのタッチ待機時間がタイムアウトしました。";

// Tries the service's lock without waiting, so a lock left held shows up as a failed expectation
// instead of a hung test. If the attempt succeeds, the lock is given back on return.
bool device_lock_is_free(qvd::DeviceService& service) {
  std::unique_lock lock(service.state().device_lock, std::try_to_lock);
  return lock.owns_lock();
}

MakeCredentialParams params(qvd::ctap2::UserVerificationMode mode) {
  return MakeCredentialParams{.user_verification = std::move(mode), .rp_id = "example.com"};
}

// A key whose makeCredential answers `reply` (status byte first).
softkey::SoftKey& plug_answering(ServiceOverSoftKeys& env, std::vector<std::uint8_t> reply) {
  // The key has a PIN, so the same helper serves PinVerification and TouchOnly. Only command 0x01
  // is replaced; the clientPIN exchange stays the soft key's own, which is why a wrong PIN is
  // still noticed.
  auto& key = env.plug(kPath, softkey::KeyConfig::ctap20().with_pin("1234"));
  key.ctap().set(0x01, [reply](std::span<const std::uint8_t>) { return reply; });
  return key;
}

// A CTAP2 reply is one status byte, 0x00 for success, followed directly by the CBOR map.
std::vector<std::uint8_t> credential_reply() {
  std::vector<std::uint8_t> reply{0x00};
  const auto map = ctap2_test::ReplyPieces().reply();
  reply.insert(reply.end(), map.begin(), map.end());
  return reply;
}

TEST(OwnMakeCredential, AnswersTheDecodedCredentialAndReleasesTheKey) {
  ServiceOverSoftKeys env;
  auto& key = plug_answering(env, credential_reply());
  auto reply = qvd::fido::make_credential(env.service, params(qvd::ctap2::PinVerification{SecretText("1234")}));
  ASSERT_TRUE(reply.ok()) << reply.error();
  EXPECT_EQ(reply->credential().credential_id.size(), 16u);
  EXPECT_TRUE(device_lock_is_free(env.service));
  EXPECT_EQ(env.hid.open_handles(kPath), 0);
  // Key agreement, PIN token and makeCredential, with no getInfo among them.
  EXPECT_EQ(key.ctap_log().size(), 3u);
}

TEST(OwnMakeCredential, WritesAStatusInTheResponseStatusForm) {
  struct Case {
    std::uint8_t status;
    std::string_view text;
  };
  // The name follows the number only for some statuses: 0x19 and 0x36 carry theirs, while 0x2E
  // ends after the number. The texts are compared whole, so adding a name to 0x2E would break this
  // case.
  const Case cases[] = {{0x19, "response_status err = 0x19 CTAP2_ERR_CREDENTIAL_EXCLUDED"},
                        {0x2E, "response_status err = 0x2E"},
                        {0x36, "response_status err = 0x36 CTAP2_ERR_PIN_REQUIRED"}};
  for (const Case& c : cases) {
    ServiceOverSoftKeys env;
    plug_answering(env, {c.status});
    auto reply = qvd::fido::make_credential(env.service, params(qvd::ctap2::TouchOnly{}));
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), c.text);
    // The raw status travels beside the text, so a caller can branch on it without parsing the
    // message.
    EXPECT_EQ(reply.failure().status, c.status);
    EXPECT_TRUE(device_lock_is_free(env.service));
  }
}

// makeCredential is set up to succeed here, so the 0x31 can only come from the token exchange. The
// two logged requests are the key agreement and the refused token request; makeCredential is not
// sent.
TEST(OwnMakeCredential, AWrongPinIsTheTokenExchangesStatus) {
  ServiceOverSoftKeys env;
  auto& key = plug_answering(env, credential_reply());
  auto reply = qvd::fido::make_credential(env.service, params(qvd::ctap2::PinVerification{SecretText("0000")}));
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), "response_status err = 0x31 CTAP2_ERR_PIN_INVALID");
  EXPECT_EQ(key.ctap_log().size(), 2u);
}

TEST(OwnMakeCredential, WithoutAKeyAnswersTheOpeningsText) {
  ServiceOverSoftKeys env;
  auto reply = qvd::fido::make_credential(env.service, params(qvd::ctap2::TouchOnly{}));
  ASSERT_FALSE(reply.ok());
  EXPECT_EQ(reply.error(), qvd::fido::kNoKeyConnected);
}

// A key that stays silent for the 35 seconds of an exchange, in each of the three exchanges.
TEST(OwnMakeCredential, ASilentKeyIsTheTouchTimeOutInEveryExchange) {
  enum class Silent { KeyAgreement, PinToken, MakeCredential };
  for (const Silent silent : {Silent::KeyAgreement, Silent::PinToken, Silent::MakeCredential}) {
    ServiceOverSoftKeys env;
    auto& key = plug_answering(env, credential_reply());
    ctap2_test::ScriptedPinKey pin_key(key, "1234", std::vector<std::uint8_t>(32, 0x01));
    // Key agreement and token request share command 0x06, so a silence set up beforehand would
    // swallow the first reply. This handler answers the key agreement normally and injects the
    // silence only when the second request arrives. It captures pin_key by reference, so pin_key
    // must live until make_credential returns.
    if (silent == Silent::PinToken) {
      key.ctap().set(0x06, [&key, &pin_key](std::span<const std::uint8_t> parameters) {
        // The map {1: 1, 2: 2} encodes as A2 01 01 02 02, five bytes. The token request carries
        // more members and is longer.
        if (parameters.size() == 5) {  // getKeyAgreement: {1: 1, 2: 2}
          return softkey::ok_reply(qvd::cbor::Value::map({{qvd::cbor::Value::integer(1), pin_key.own_key_agreement()}}));
        }
        key.inject(softkey::ReplyFault::silence(kCtaphidCbor));
        return softkey::status_reply(0x00);
      });
    } else {
      // Set before anything is sent, so it hits the first exchange. With a PIN that is the key
      // agreement; with TouchOnly, chosen below for MakeCredential, it is makeCredential itself,
      // because no PIN exchange comes first.
      key.inject(softkey::ReplyFault::silence(kCtaphidCbor));
    }
    const auto before = env.clock.elapsed();
    auto reply = qvd::fido::make_credential(env.service, params(silent == Silent::MakeCredential
                                                                      ? qvd::ctap2::UserVerificationMode(qvd::ctap2::TouchOnly{})
                                                                      : qvd::ctap2::PinVerification{SecretText("1234")}));
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), kTouchTimeout);
    // Measured on env.clock from before the call. It is a lower bound because exchanges before the
    // silent one may add to the 35 seconds.
    EXPECT_GE(env.clock.elapsed() - before, 35s);
    EXPECT_TRUE(device_lock_is_free(env.service));
  }
}

}  // namespace
