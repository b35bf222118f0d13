// Setting and changing the PIN, the minimum PIN length, the forced PIN change and always-UV,
// against software keys.

#include <gtest/gtest.h>

#include "ctap_log_reading.hpp"
#include "fido/coded_texts.hpp"
#include "service_fixture.hpp"

namespace {

using fido_test::client_pin_subcommands;
using fido_test::ServiceOverSoftKeys;
using qvd::SecretText;
using softkey::KeyConfig;

constexpr const char* kPath = "/dev/hidraw5";

SecretText secret(const char* text) { return SecretText(text); }

// The config is taken by value, so the preset passed in stays as it was. std::get throws if info
// holds something other than an InfoShape, which limits this helper to configs described by one.
KeyConfig with_protocols(KeyConfig config, std::vector<std::uint64_t> protocols) {
  std::get<softkey::InfoShape>(config.info).pin_uv_auth_protocols = std::move(protocols);
  return config;
}

// The name becomes part of the generated test name, so it may hold only letters, digits and
// underscores. protocol_used is the number expected in the clientPIN requests.
struct ProtocolCase {
  const char* name;
  KeyConfig config;
  std::int64_t protocol_used;
};

class PinOnEveryProtocol : public ::testing::TestWithParam<ProtocolCase> {};

// The steps build on each other: 1357 is set, then changed to 24680, and then 1357 is offered
// again as a PIN that is now wrong. Each step needs the state that the one before it left in the
// same software key.
TEST_P(PinOnEveryProtocol, IsSetChangedAndRefusedWhenWrong) {
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, GetParam().config);

  auto set = env.run(qvd::SetPin{.pin = secret("1357")});
  ASSERT_TRUE(set.ok()) << set.error();
  EXPECT_EQ(*set, qvd::Json(nullptr));
  EXPECT_TRUE(key.stored().pin.has_value());

  auto changed = env.run(qvd::ChangePin{.current_pin = secret("1357"), .new_pin = secret("24680")});
  ASSERT_TRUE(changed.ok()) << changed.error();
  EXPECT_EQ(*changed, qvd::Json(nullptr));

  // Offering the old PIN proves two things at once: the change took effect, and a wrong PIN is
  // refused with the key's status.
  auto wrong = env.run(qvd::ChangePin{.current_pin = secret("1357"), .new_pin = secret("99999")});
  ASSERT_FALSE(wrong.ok());
  // rfind with position 0 matches only at the start of the string, so this checks that the message
  // begins with the lead-in.
  EXPECT_EQ(wrong.error().rfind("PIN の変更に失敗しました: ", 0), 0u) << wrong.error();
  EXPECT_NE(wrong.error().find("0x31 CTAP2_ERR_PIN_INVALID"), std::string::npos) << wrong.error();
  // Neither the current nor the new PIN may appear in an error text, since such texts are meant to
  // be shown.
  EXPECT_EQ(wrong.error().find("1357"), std::string::npos);
  EXPECT_EQ(wrong.error().find("99999"), std::string::npos);

  // One wrong attempt takes the counter from 8 to 7. The successful change before it must not have
  // cost a retry.
  auto retries = env.run(qvd::GetPinRetries{});
  ASSERT_TRUE(retries.ok()) << retries.error();
  EXPECT_EQ(*retries, qvd::Json(7));

  // 0x06 is authenticatorClientPIN and its member 0x01 is the PIN/UV auth protocol. The log is
  // read last, so the retry query is checked too; a request that left the member out would fail
  // the comparison.
  for (const auto& request : key.ctap_log()) {
    if (request.command != 0x06) continue;
    EXPECT_EQ(fido_test::request_member(request, 0x01), GetParam().protocol_used);
  }
}

// A key that lists both protocols is still expected to be driven with protocol 1. Protocol 2 is
// expected only in the last case, where the list is cut down to {2}.
INSTANTIATE_TEST_SUITE_P(
    Keys, PinOnEveryProtocol,
    ::testing::Values(ProtocolCase{"ctap20_protocol_one", KeyConfig::ctap20(), 1},
                      ProtocolCase{"ctap21_lists_two_and_one", KeyConfig::ctap21(), 1},
                      ProtocolCase{"ctap21_lists_only_two", with_protocols(KeyConfig::ctap21(), {2}), 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The test fixes the lead-in and the start of a hexadecimal status but leaves the status itself
// open, because which one the key picks is not the point here.
TEST(SetPin, OnAKeyWithAPinAnswersTheKeysRefusal) {
  ServiceOverSoftKeys env;
  env.plug(kPath, KeyConfig::ctap21().with_pin("1234"));
  auto answer = env.run(qvd::SetPin{.pin = secret("5678")});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error().rfind("PIN の新規設定に失敗しました: 0x", 0), 0u) << answer.error();
}

TEST(ChangePin, AnswersTheBlockedStatusOnceTheRetriesAreGone) {
  ServiceOverSoftKeys env;
  KeyConfig config = KeyConfig::ctap21().with_pin("1234");
  // With a single retry left, the first wrong PIN brings the counter to 0, and from then on even
  // the right PIN has to be answered as blocked.
  config.pin_retries = 1;
  env.plug(kPath, config);

  auto wrong = env.run(qvd::ChangePin{.current_pin = secret("0000"), .new_pin = secret("5678")});
  ASSERT_FALSE(wrong.ok());
  // The attempt that uses up the last retry may be reported as invalid or already as blocked, so
  // only the common start of the status name is checked.
  EXPECT_NE(wrong.error().find("CTAP2_ERR_PIN_"), std::string::npos) << wrong.error();

  // This attempt carries the correct PIN, so the refusal can come only from the exhausted counter
  // and not from a mismatch.
  auto blocked = env.run(qvd::ChangePin{.current_pin = secret("1234"), .new_pin = secret("5678")});
  ASSERT_FALSE(blocked.ok());
  EXPECT_EQ(blocked.error(), "PIN の変更に失敗しました: 0x32 CTAP2_ERR_PIN_BLOCKED");
  auto retries = env.run(qvd::GetPinRetries{});
  ASSERT_TRUE(retries.ok());
  EXPECT_EQ(*retries, qvd::Json(0));
}

TEST(SetMinPinLength, WithoutAPinSendsTheCoresOwnRequestByteForByte) {
  struct Case {
    std::optional<SecretText> pin;
    std::uint8_t length;
    std::vector<std::uint8_t> parameters;  // after the command byte 0x0D
  };
  // The bytes are CBOR: A2 opens a map of two entries, 01 03 selects the subcommand
  // setMinPINLength, and 02 A1 01 06 carries the parameters {1: 6}. A length of 30 becomes 18 1E
  // because CBOR integers above 23 need an extra byte. The last row shows that an empty PIN counts
  // as no PIN and gives the same bytes as the first.
  const Case cases[] = {
      {std::nullopt, 6, {0xA2, 0x01, 0x03, 0x02, 0xA1, 0x01, 0x06}},
      {std::nullopt, 30, {0xA2, 0x01, 0x03, 0x02, 0xA1, 0x01, 0x18, 0x1E}},
      {secret(""), 6, {0xA2, 0x01, 0x03, 0x02, 0xA1, 0x01, 0x06}},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh key. The log must hold exactly one request, and CTAP does not let a
    // minimum length be lowered, so going from 30 back to 6 on a shared key would be refused.
    ServiceOverSoftKeys env;
    auto& key = env.plug(kPath, KeyConfig::ctap21());
    auto answer = env.run(qvd::SetMinPinLength{.pin = c.pin, .min_length = c.length});
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(*answer, qvd::Json(nullptr));
    ASSERT_FALSE(key.ctap_log().empty());
    // Only the request itself went over CTAP2: the raw connection sends no getInfo.
    ASSERT_EQ(key.ctap_log().size(), 1u);
    EXPECT_EQ(key.ctap_log()[0].command, 0x0D);
    EXPECT_EQ(key.ctap_log()[0].parameters, c.parameters);
    EXPECT_EQ(key.stored().min_pin_length, c.length);
  }
}

// Without a PIN the request goes out unauthenticated, and a key that has a PIN refuses it. This
// path words its failure with "response_status err =", unlike the authenticated path, where the
// status follows the lead-in directly.
TEST(SetMinPinLength, WithoutAPinNamesTheKeysStatus) {
  ServiceOverSoftKeys env;
  env.plug(kPath, KeyConfig::ctap21().with_pin("1234"));
  auto answer = env.run(qvd::SetMinPinLength{.pin = std::nullopt, .min_length = 6});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "最小PIN長の設定に失敗しました: response_status err = 0x36 CTAP2_ERR_PIN_REQUIRED");
}

TEST(SetMinPinLength, WithAPinIsAuthenticated) {
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, KeyConfig::ctap21().with_pin("1234"));
  auto answer = env.run(qvd::SetMinPinLength{.pin = secret("1234"), .min_length = 8});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(key.stored().min_pin_length, 8u);
  // A token with the authenticator-configuration permission, then the signed request.
  const auto& log = key.ctap_log();
  // The size is unsigned, so with fewer than two entries the index size() - 2 below would wrap
  // around.
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log.back().command, 0x0D);
  // Member 0x03 of authenticatorConfig names the PIN/UV auth protocol, which is present only when
  // the request is authenticated.
  EXPECT_TRUE(fido_test::request_member(log.back(), 0x03).has_value());
  const auto& token_request = log[log.size() - 2];
  // Subcommand 0x09 asks for a token by PIN with permissions, and member 0x09 of the same request
  // holds those permissions; 0x20 is authenticator configuration alone, so the token can do
  // nothing else.
  EXPECT_EQ(fido_test::request_member(token_request, 0x02), 0x09);
  EXPECT_EQ(fido_test::request_member(token_request, 0x09), 0x20);
}

TEST(SetMinPinLength, AWrongPinIsTheKeysStatusBehindTheLeadIn) {
  ServiceOverSoftKeys env;
  env.plug(kPath, KeyConfig::ctap21().with_pin("1234"));
  auto answer = env.run(qvd::SetMinPinLength{.pin = secret("4321"), .min_length = 8});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "最小PIN長の設定に失敗しました: 0x31 CTAP2_ERR_PIN_INVALID");
}

// The PIN stays valid on this key and only the demand for a change is added, so a refusal of the
// right PIN can be traced to that demand.
KeyConfig pending_pin_change(std::string pin) {
  KeyConfig config = KeyConfig::ctap21().with_pin(std::move(pin));
  std::get<softkey::InfoShape>(config.info).force_pin_change = true;
  return config;
}

TEST(ForcedPinChange, StopsTheConfigurationRequestsBeforeAnythingIsSent) {
  const std::vector<std::pair<const char*, qvd::ServiceRequest>> requests = [] {
    std::vector<std::pair<const char*, qvd::ServiceRequest>> list;
    list.emplace_back("toggleAlwaysUv", qvd::ToggleAlwaysUv{.pin = secret("1234")});
    list.emplace_back("forceChangePin", qvd::ForceChangePin{.pin = secret("1234")});
    list.emplace_back("setMinPinLength", qvd::SetMinPinLength{.pin = secret("1234"), .min_length = 8});
    return list;
  }();
  // A new key for each request keeps the logs apart, so the single getInfo expected below belongs
  // to that request alone.
  for (const auto& [name, request] : requests) {
    ServiceOverSoftKeys env;
    auto& key = env.plug(kPath, pending_pin_change("1234"));
    auto answer = env.run(request);
    ASSERT_FALSE(answer.ok()) << name;
    EXPECT_EQ(answer.error(), qvd::fido::kForcePinChange) << name;
    // Only the opening's getInfo reached the key.
    EXPECT_EQ(fido_test::commands_received(key), std::vector<std::uint8_t>{0x04}) << name;
  }
}

// The guard lets a blank PIN pass, and three spaces are not an empty string, so the request still
// takes the authenticated path instead of the one without a PIN.
TEST(ForcedPinChange, LetsABlankPinThroughUnchanged) {
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, pending_pin_change("1234"));
  auto answer = env.run(qvd::SetMinPinLength{.pin = secret("   "), .min_length = 8});
  ASSERT_FALSE(answer.ok());
  // The blanks went to the key as the PIN, which the key refused.
  EXPECT_EQ(answer.error(), "最小PIN長の設定に失敗しました: 0x31 CTAP2_ERR_PIN_INVALID");
  // PIN traffic in the log proves that the refusal came from the key and not from a check made
  // before sending.
  EXPECT_FALSE(client_pin_subcommands(key).empty());
}

// The order matters: forcing the change sets the flag on the key, the next configuration request
// is stopped by it, and changing the PIN clears it. The last toggle must use the new PIN, since
// 1234 no longer matches.
TEST(ForcedPinChange, IsSetAndThenSatisfiedByChangingThePin) {
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, KeyConfig::ctap21().with_pin("1234"));
  auto forced = env.run(qvd::ForceChangePin{.pin = secret("1234")});
  ASSERT_TRUE(forced.ok()) << forced.error();
  EXPECT_TRUE(key.stored().force_pin_change);

  auto toggled = env.run(qvd::ToggleAlwaysUv{.pin = secret("1234")});
  ASSERT_FALSE(toggled.ok());
  EXPECT_EQ(toggled.error(), qvd::fido::kForcePinChange);

  auto changed = env.run(qvd::ChangePin{.current_pin = secret("1234"), .new_pin = secret("8642")});
  ASSERT_TRUE(changed.ok()) << changed.error();
  EXPECT_FALSE(key.stored().force_pin_change);
  EXPECT_TRUE(env.run(qvd::ToggleAlwaysUv{.pin = secret("8642")}).ok());
}

// The request names no target state, so two equal requests in a row must bring the setting back to
// where it started.
TEST(ToggleAlwaysUv, FlipsWhateverTheSettingIs) {
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, KeyConfig::ctap21().with_pin("1234"));
  ASSERT_FALSE(key.stored().always_uv);
  ASSERT_TRUE(env.run(qvd::ToggleAlwaysUv{.pin = secret("1234")}).ok());
  EXPECT_TRUE(key.stored().always_uv);
  ASSERT_TRUE(env.run(qvd::ToggleAlwaysUv{.pin = secret("1234")}).ok());
  EXPECT_FALSE(key.stored().always_uv);
}

TEST(ToggleAlwaysUv, AWrongPinIsTheKeysStatusBehindTheLeadIn) {
  ServiceOverSoftKeys env;
  env.plug(kPath, KeyConfig::ctap21().with_pin("1234"));
  auto answer = env.run(qvd::ToggleAlwaysUv{.pin = secret("9999")});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "常時UV設定の切り替えに失敗しました: 0x31 CTAP2_ERR_PIN_INVALID");
}

// The request supplies a PIN although the key has none, so the failure has to come back as a
// status behind the lead-in. Which status it is stays open.
TEST(ForceChangePin, OnAKeyWithoutAPinAnswersTheKeysStatus) {
  ServiceOverSoftKeys env;
  env.plug(kPath, KeyConfig::ctap21());
  auto answer = env.run(qvd::ForceChangePin{.pin = secret("1234")});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error().rfind("次回PIN変更の強制設定に失敗しました: 0x", 0), 0u) << answer.error();
}

}  // namespace
