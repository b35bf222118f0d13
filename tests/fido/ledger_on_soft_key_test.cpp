// The ledger's FIDO2 anchors end to end on software keys that make and check credentials
// themselves: registration in each mode, identification, a key already registered, long lists
// on a key that takes two ids per list (refusing longer ones or ignoring the rest), and a key
// that leaves the credential out.

#include <gtest/gtest.h>

#include "ctap_log_reading.hpp"
#include "fido/relying_parties.hpp"
#include "held_credentials.hpp"
#include "service_fixture.hpp"

namespace {

using fido_test::ServiceOverSoftKeys;
using qvd::ByteString;
using qvd::SecretText;
using softkey::KeyConfig;

constexpr const char* kPath = "/dev/hidraw11";
constexpr std::string_view kAlreadyRegistered = "ALREADY_REGISTERED: このセキュリティキーは既にキー管理に登録されています。";

const std::string kAnchorRp(qvd::fido::kLedgerAnchorRelyingParty.id);

std::optional<SecretText> pin_of(bool with_pin) { return with_pin ? std::optional(SecretText("1234")) : std::nullopt; }

// The members of each makeCredential the key received.
std::vector<std::vector<std::int64_t>> make_credential_members(const softkey::SoftKey& key) {
  std::vector<std::vector<std::int64_t>> all;
  for (const auto& request : key.ctap_log()) {
    if (request.command != 0x01) continue;
    const auto decoded = request.decoded();
    std::vector<std::int64_t> members;
    for (const auto& [member, value] : *decoded->as_map()) members.push_back(*member.as_int());
    all.push_back(std::move(members));
  }
  return all;
}

// The getAssertion requests the key received, by whether they asked for the user's presence.
std::vector<bool> assertion_presence(const softkey::SoftKey& key) {
  std::vector<bool> presence;
  for (const auto& request : key.ctap_log()) {
    if (request.command == 0x02) presence.push_back(request.decoded()->find(5) == nullptr);
  }
  return presence;
}

struct KeyCase {
  const char* name;
  KeyConfig config;
  bool with_pin;
  std::vector<std::int64_t> members;
};

class AnchorOnSoftKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(AnchorOnSoftKey, IsRegisteredIdentifiedAndNotRegisteredTwice) {
  const KeyCase& c = GetParam();
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, c.config);
  const std::vector<ByteString> foreign = fido_test::ids(2);

  key.touch();
  auto registered = env.run(qvd::RegisterKeyAnchor{.known_credential_ids = foreign,
                                                   .pin = pin_of(c.with_pin),
                                                   .allow_touch_only = !c.with_pin});
  ASSERT_TRUE(registered.ok()) << registered.error();
  const ByteString anchor = registered->get<ByteString>();
  EXPECT_EQ(make_credential_members(key), (std::vector<std::vector<std::int64_t>>{c.members}));

  key.touch();
  auto identified = env.run(qvd::IdentifyKey{.credential_ids = {foreign[0], anchor, foreign[1]}, .pin = pin_of(c.with_pin)});
  ASSERT_TRUE(identified.ok()) << identified.error();
  EXPECT_EQ(*identified, qvd::Json(anchor));

  key.touch();
  auto again = env.run(qvd::RegisterKeyAnchor{.known_credential_ids = {foreign[0], anchor},
                                              .pin = pin_of(c.with_pin),
                                              .allow_touch_only = !c.with_pin});
  ASSERT_FALSE(again.ok());
  EXPECT_EQ(again.error(), kAlreadyRegistered);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, AnchorOnSoftKey,
    ::testing::Values(KeyCase{"ctap20_pin", KeyConfig::ctap20().with_pin("1234"), true, {1, 2, 3, 4, 5, 7, 8, 9}},
                      KeyCase{"ctap21_pin", KeyConfig::ctap21().with_pin("1234"), true, {1, 2, 3, 4, 5, 7, 8, 9}},
                      KeyCase{"ctap21_touch_only", KeyConfig::ctap21(), false, {1, 2, 3, 4, 5, 7}},
                      KeyCase{"ctap20_touch_only", KeyConfig::ctap20(), false, {1, 2, 3, 4, 5, 7}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AnchorOnSoftKey, TouchOnlyOnAKeyThatWantsItsPinIsRefusedAsSuch) {
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, KeyConfig::ctap20().with_pin("1234"));
  key.touch();
  auto answer = env.run(qvd::RegisterKeyAnchor{.allow_touch_only = true});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "TOUCH_ONLY_NOT_ALLOWED: このキーは本人確認なしでは登録できない設定です。");
}

TEST(AnchorOnSoftKey, AKeyAgreementWithA31ByteXStopsBeforeAnyPinIsSent) {
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, KeyConfig::ctap20().with_pin("1234"));
  key.ctap().set(0x06, [](std::span<const std::uint8_t>) {
    const qvd::cbor::Value point = qvd::cbor::Value::map({
        {qvd::cbor::Value::integer(1), qvd::cbor::Value::integer(2)},
        {qvd::cbor::Value::integer(-2), qvd::cbor::Value::bytes(qvd::cbor::Bytes(31, 0x01))},
        {qvd::cbor::Value::integer(-3), qvd::cbor::Value::bytes(qvd::cbor::Bytes(32, 0x02))},
    });
    return softkey::ok_reply(qvd::cbor::Value::map({{qvd::cbor::Value::integer(1), point}}));
  });
  auto answer = env.run(qvd::RegisterKeyAnchor{.pin = SecretText("1234")});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "鍵交換レスポンスに公開鍵がありません。");
  ASSERT_EQ(key.ctap_log().size(), 1u);
  EXPECT_EQ(key.ctap_log().front().parameters, (std::vector<std::uint8_t>{0xA2, 0x01, 0x01, 0x02, 0x02}));
}

// Eight ids the key never made and, ninth, its own anchor.
struct NineIds {
  ServiceOverSoftKeys env;
  softkey::SoftKey& key;
  std::vector<ByteString> ids = fido_test::ids(8);

  explicit NineIds(KeyConfig config) : key(env.plug(kPath, std::move(config))) {
    ids.push_back(key.add_credential(kAnchorRp));
  }
};

KeyConfig taking_two_per_list(KeyConfig config, bool ignoring_the_rest) {
  config.ignores_ids_past_list_limit = ignoring_the_rest;
  return fido_test::listing_at_most(2, std::move(config));
}

// Whether the key refuses a longer list or silently ignores the ids past its limit, its own
// anchor in ninth place is found: the lists are cut by the limit its getInfo reports.
class NinthOfNine : public ::testing::TestWithParam<bool> {};

TEST_P(NinthOfNine, IsIdentifiedWithOneTouch) {
  NineIds nine(taking_two_per_list(KeyConfig::ctap21(), GetParam()));
  nine.key.touch();
  auto answer = nine.env.run(qvd::IdentifyKey{.credential_ids = nine.ids});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(*answer, qvd::Json(nine.ids[8]));
  EXPECT_EQ(assertion_presence(nine.key), (std::vector<bool>{false, false, false, false, false, true}));
}

TEST(NinthOfNineOnAKeyRefusingLongerLists, IsRecognisedWhenRegisteringAgain) {
  NineIds nine(taking_two_per_list(KeyConfig::ctap20().with_pin("1234"), false));
  nine.key.touch();
  auto answer = nine.env.run(qvd::RegisterKeyAnchor{.known_credential_ids = nine.ids, .pin = SecretText("1234")});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), kAlreadyRegistered);
  // The PIN token; the whole list, refused; getInfo; five silent probes; the batch that holds
  // the key's own, refused after the touch.
  EXPECT_EQ(fido_test::commands_received(nine.key),
            (std::vector<std::uint8_t>{0x06, 0x06, 0x01, 0x04, 0x02, 0x02, 0x02, 0x02, 0x02, 0x01}));
  EXPECT_EQ(assertion_presence(nine.key), (std::vector<bool>(5, false)));
}

// A key that reads a list only up to its limit gives no sign of it: the registration goes to it
// whole, in the one request any key gets, and the key checks only the ids it read.
TEST(NinthOfNineOnAKeyIgnoringTheRest, GoesInTheOneRequestAnyKeyGets) {
  NineIds nine(taking_two_per_list(KeyConfig::ctap20().with_pin("1234"), true));
  nine.key.touch();
  auto answer = nine.env.run(qvd::RegisterKeyAnchor{.known_credential_ids = nine.ids, .pin = SecretText("1234")});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(fido_test::commands_received(nine.key), (std::vector<std::uint8_t>{0x06, 0x06, 0x01}));
  EXPECT_EQ(nine.key.ctap_log().back().decoded()->find(5)->as_array()->size(), nine.ids.size());
}

INSTANTIATE_TEST_SUITE_P(OnAKeyThatTakesTwoPerList, NinthOfNine, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "IgnoringTheRest" : "RefusingLongerLists"; });

TEST(AnchorOnSoftKey, AKeyThatLeavesTheCredentialOutIsIdentifiedByTheIdSent) {
  KeyConfig config = KeyConfig::ctap21();
  config.omits_credential_of_single_allowed_id = true;
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, config);
  const ByteString anchor = key.add_credential(kAnchorRp);
  key.touch();
  auto answer = env.run(qvd::IdentifyKey{.credential_ids = {anchor}});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(*answer, qvd::Json(anchor));
}

TEST(AnchorOnSoftKey, AKeyHoldingNoneOfTheIdsSaysSo) {
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, KeyConfig::ctap20());
  key.touch();
  auto answer = env.run(qvd::IdentifyKey{.credential_ids = fido_test::ids(3)});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "キー照合に失敗しました (キーをタッチしてください): 0x2E CTAP2_ERR_NO_CREDENTIALS");
}

}  // namespace
