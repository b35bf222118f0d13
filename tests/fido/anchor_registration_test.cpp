// Registering a key as the ledger's anchor: the makeCredential the key receives in each mode, how
// its statuses are answered, and the U2F anchor with its check-only search.

#include <gtest/gtest.h>

#include "ctap2/make_credential_reply_pieces.hpp"
#include "ctap_log_reading.hpp"
#include "fido/relying_parties.hpp"
#include "held_credentials.hpp"
#include "service_fixture.hpp"

namespace {

using fido_test::ServiceOverSoftKeys;
using qvd::ByteString;
using qvd::SecretText;
using softkey::KeyConfig;

constexpr const char* kPath = "/dev/hidraw2";
constexpr std::string_view kPinRequired = "PIN_REQUIRED: このセキュリティキーの登録にはPINの入力が必要です。";
constexpr std::string_view kTouchOnlyNotAllowed = "TOUCH_ONLY_NOT_ALLOWED: このキーは本人確認なしでは登録できない設定です。";
constexpr std::string_view kAlreadyRegistered = "ALREADY_REGISTERED: このセキュリティキーは既にキー管理に登録されています。";

// A successful CTAP2 answer: the status byte 0x00, then the encoded reply map.
std::vector<std::uint8_t> credential_reply() {
  std::vector<std::uint8_t> reply{0x00};
  const auto map = ctap2_test::ReplyPieces().reply();
  reply.insert(reply.end(), map.begin(), map.end());
  return reply;
}

// A CTAP 2.0 key with PIN 1234 whose makeCredential answers `reply`.
softkey::SoftKey& plug_answering(ServiceOverSoftKeys& env, std::vector<std::uint8_t> reply) {
  auto& key = env.plug(kPath, KeyConfig::ctap20().with_pin("1234"));
  // 0x01 is authenticatorMakeCredential. The handler keeps its own copy of the reply, as it runs
  // after this function has returned. The key's other commands are left as they are, so a PIN
  // exchange is still carried out by the soft key.
  key.ctap().set(0x01, [reply](std::span<const std::uint8_t>) { return reply; });
  return key;
}

enum class Mode { Pin, BuiltInUv, TouchOnly };

// Sets just the one way of verifying that the mode names. The rows that combine several ways write
// their request out instead.
qvd::RegisterKeyAnchor request_in(Mode mode, std::vector<ByteString> known = {}) {
  return qvd::RegisterKeyAnchor{.known_credential_ids = std::move(known),
                                .pin = mode == Mode::Pin ? std::optional(SecretText("1234")) : std::nullopt,
                                .use_built_in_uv = mode == Mode::BuiltInUv,
                                .allow_touch_only = mode == Mode::TouchOnly};
}

TEST(RegisterKeyAnchor, WithoutAWayToVerifyTheUserAnswersPinRequiredWithoutOpeningTheKey) {
  // A missing PIN and an empty one are to be answered alike, with neither built-in verification
  // nor touch alone asked for. A new environment for each keeps the message log to one request.
  for (const auto& pin : {std::optional<SecretText>(), std::optional(SecretText(""))}) {
    ServiceOverSoftKeys env;
    auto& key = env.plug(kPath);
    auto answer = env.run(qvd::RegisterKeyAnchor{.known_credential_ids = {{0x01}}, .pin = pin});
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), kPinRequired);
    // No message reached the key, so the refusal comes from the request alone. The handle count by
    // itself would not prove it, as a handle opened and closed again also counts 0.
    EXPECT_TRUE(key.messages().empty());
    EXPECT_EQ(env.hid.open_handles(kPath), 0);
  }
}

// members lists the integer keys of the makeCredential map in the order sent, options is the whole
// value of its member 7, and commands are the CTAP command bytes the key receives from first to
// last.
struct ModeCase {
  const char* name;
  qvd::RegisterKeyAnchor request;
  std::vector<std::int64_t> members;
  qvd::cbor::Value options;
  std::vector<std::uint8_t> commands;
};

// rk is written out as false, while uv appears only when it is true. The comparison is of the
// whole map, so a "uv": false would fail it.
qvd::cbor::Value options(bool uv) {
  qvd::cbor::Map map{{qvd::cbor::Value::text("rk"), qvd::cbor::Value::boolean(false)}};
  if (uv) map.emplace_back(qvd::cbor::Value::text("uv"), qvd::cbor::Value::boolean(true));
  return qvd::cbor::Value::map(std::move(map));
}

class RegisterKeyAnchorInEachMode : public ::testing::TestWithParam<ModeCase> {};

TEST_P(RegisterKeyAnchorInEachMode, SendsTheAnchorsMakeCredential) {
  const ModeCase& c = GetParam();
  ServiceOverSoftKeys env;
  auto& key = plug_answering(env, credential_reply());
  auto answer = env.run(c.request);
  ASSERT_TRUE(answer.ok()) << answer.error();
  // The answer is a bare array of sixteen byte values, with no object around it.
  EXPECT_EQ(*answer, qvd::Json(std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));

  EXPECT_EQ(fido_test::commands_received(key), c.commands);
  // makeCredential is the last command in each mode, also after the two PIN exchanges, so the last
  // log entry is the one to decode.
  const auto request = key.ctap_log().back().decoded();
  ASSERT_TRUE(request.has_value());
  std::vector<std::int64_t> members;
  for (const auto& [member, value] : *request->as_map()) members.push_back(*member.as_int());
  // Compared as a whole list, so an extra member fails too. Member 5, the exclude list, is in none
  // of the rows: without known ids it is left out rather than sent empty.
  EXPECT_EQ(members, c.members);
  EXPECT_EQ(*request->find(2)->find("id")->as_text(), qvd::fido::kLedgerAnchorRelyingParty.id);
  EXPECT_EQ(*request->find(2)->find("name")->as_text(), "Zevrin");
  // The user entity carries no personal data: its id is a single zero byte and both names are one
  // space.
  EXPECT_EQ(*request->find(3)->find("id")->as_bytes(), ByteString{0x00});
  EXPECT_EQ(*request->find(3)->find("name")->as_text(), " ");
  EXPECT_EQ(*request->find(3)->find("displayName")->as_text(), " ");
  EXPECT_EQ(request->find(4)->as_array()->size(), 1u);
  // -7 is ES256, the one algorithm offered.
  EXPECT_EQ(request->find(4)->as_array()->front().find("alg")->as_int(), -7);
  EXPECT_EQ(*request->find(7), c.options);
  // The client data is a fresh challenge each time: one UUID written twice.
  EXPECT_EQ(request->find(1)->as_bytes()->size(), 32u);
}

// With a PIN, clientPIN (0x06) goes twice before makeCredential, for the key agreement and for the
// token, and members 8 and 9 carry the resulting authentication and its protocol. The last three
// rows fix the precedence: a PIN goes before built-in verification, that goes before touch alone,
// and an empty PIN counts as none, so the request falls through to touch alone.
INSTANTIATE_TEST_SUITE_P(
    Modes, RegisterKeyAnchorInEachMode,
    ::testing::Values(ModeCase{"pin", request_in(Mode::Pin), {1, 2, 3, 4, 7, 8, 9}, options(false), {0x06, 0x06, 0x01}},
                      ModeCase{"built_in_uv", request_in(Mode::BuiltInUv), {1, 2, 3, 4, 7}, options(true), {0x01}},
                      ModeCase{"touch_only", request_in(Mode::TouchOnly), {1, 2, 3, 4, 7}, options(false), {0x01}},
                      ModeCase{"a_pin_before_built_in_uv",
                               {.pin = SecretText("1234"), .use_built_in_uv = true, .allow_touch_only = true},
                               {1, 2, 3, 4, 7, 8, 9}, options(false), {0x06, 0x06, 0x01}},
                      ModeCase{"built_in_uv_before_touch_only", {.use_built_in_uv = true, .allow_touch_only = true},
                               {1, 2, 3, 4, 7}, options(true), {0x01}},
                      ModeCase{"an_empty_pin_is_no_pin", {.pin = SecretText(""), .allow_touch_only = true},
                               {1, 2, 3, 4, 7}, options(false), {0x01}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RegisterKeyAnchor, SendsTheKnownIdsAsTheExcludeList) {
  ServiceOverSoftKeys env;
  auto& key = plug_answering(env, credential_reply());
  // Two ids of different lengths, so both a changed order and a cut or padded id would show.
  const std::vector<ByteString> known = {{0x0A, 0x0B}, {0x0C}};
  ASSERT_TRUE(env.run(request_in(Mode::TouchOnly, known)).ok());
  const auto request = key.ctap_log().back().decoded();
  std::vector<ByteString> sent;
  for (const auto& descriptor : *request->find(5)->as_array()) sent.push_back(*descriptor.find("id")->as_bytes());
  EXPECT_EQ(sent, known);
}

// status is the byte the key answers makeCredential with, and text the complete error expected for
// it in that mode.
struct StatusCase {
  const char* name;
  Mode mode;
  std::uint8_t status;
  std::string text;
};

class RegisterKeyAnchorStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(RegisterKeyAnchorStatus, IsAnsweredForItsMode) {
  const StatusCase& c = GetParam();
  ServiceOverSoftKeys env;
  // The status byte alone, with no map after it. In Pin mode the token exchange succeeds first, so
  // the status tested is that of makeCredential.
  plug_answering(env, {c.status});
  auto answer = env.run(request_in(c.mode));
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), c.text);
}

// The mode decides what 0x36 and 0x35 mean. With touch alone both say that the key does not allow
// it. With a PIN or built-in verification 0x36 asks for the PIN, and 0x35 with built-in
// verification gets the general text with its code. 0x27, 0x2F and 0x3A are all answered as a
// touch that timed out. A status with no text of its own, such as 0x2E, is shown in lower-case
// hex.
INSTANTIATE_TEST_SUITE_P(
    Statuses, RegisterKeyAnchorStatus,
    ::testing::Values(
        StatusCase{"touch_only_pin_required", Mode::TouchOnly, 0x36, std::string(kTouchOnlyNotAllowed)},
        StatusCase{"touch_only_pin_not_set", Mode::TouchOnly, 0x35, std::string(kTouchOnlyNotAllowed)},
        StatusCase{"built_in_uv_pin_required", Mode::BuiltInUv, 0x36, std::string(kPinRequired)},
        StatusCase{"built_in_uv_pin_not_set", Mode::BuiltInUv, 0x35, "アンカー登録に失敗しました (エラーコード: 0x35)"},
        StatusCase{"pin_pin_required", Mode::Pin, 0x36, std::string(kPinRequired)},
        StatusCase{"excluded", Mode::Pin, 0x19, std::string(kAlreadyRegistered)},
        StatusCase{"denied", Mode::TouchOnly, 0x27, "USER_ACTION_TIMEOUT: キーのタッチ待機時間がタイムアウトしました。"},
        StatusCase{"user_action_timeout", Mode::Pin, 0x2F, "USER_ACTION_TIMEOUT: キーのタッチ待機時間がタイムアウトしました。"},
        StatusCase{"action_timeout", Mode::BuiltInUv, 0x3A, "USER_ACTION_TIMEOUT: キーのタッチ待機時間がタイムアウトしました。"},
        StatusCase{"pin_invalid", Mode::Pin, 0x31, "PIN_INVALID: PINが正しくありません。"},
        StatusCase{"pin_blocked", Mode::Pin, 0x32, "PIN_BLOCKED: PINがロックされました。"},
        StatusCase{"up_required", Mode::TouchOnly, 0x3B,
                   "UP_REQUIRED: 物理タッチが検出されませんでした。キーのセンサーをしっかりと触れてください。"},
        StatusCase{"uv_blocked", Mode::BuiltInUv, 0x3C,
                   "UV_BLOCKED: 生体認証が一時的にロックされました。PINによる認証をお試しください。"},
        StatusCase{"uv_invalid", Mode::BuiltInUv, 0x3F,
                   "UV_INVALID: 指紋の照合に失敗しました。登録済みの指でセンサーを約1秒間しっかりとタッチしてください。"},
        StatusCase{"no_credentials", Mode::TouchOnly, 0x2E, "アンカー登録に失敗しました (エラーコード: 0x2e)"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RegisterKeyAnchor, AWrongPinIsTheTokenExchangesStatusAnswered) {
  ServiceOverSoftKeys env;
  // makeCredential would succeed here, so the error can only come from the PIN exchange before it.
  auto& key = plug_answering(env, credential_reply());
  auto request = request_in(Mode::Pin);
  request.pin = SecretText("4321");
  auto answer = env.run(std::move(request));
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "PIN_INVALID: PINが正しくありません。");
  // Two clientPIN exchanges and no 0x01: a refused PIN ends the registration before the key is
  // asked for a credential.
  EXPECT_EQ(fido_test::commands_received(key), (std::vector<std::uint8_t>{0x06, 0x06}));
}

TEST(RegisterKeyAnchor, ATouchThatNeverComesIsTheTouchTimeOut) {
  ServiceOverSoftKeys env;
  auto& key = plug_answering(env, credential_reply());
  // 0x90 is the CTAPHID_CBOR message, which carries the makeCredential exchange. Leaving it
  // unanswered differs from the status rows above: there is no status to translate, yet the text
  // is the same.
  key.inject(softkey::ReplyFault::silence(0x90));
  auto answer = env.run(request_in(Mode::TouchOnly));
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "USER_ACTION_TIMEOUT: キーのタッチ待機時間がタイムアウトしました。");
}

// A key that takes two ids per list and holds `held`; its getAssertion and makeCredential
// answer as HeldCredentials says. Its getInfo reports `reported` as its limit.
struct KeyTakingTwoPerList {
  ServiceOverSoftKeys env;
  // Must stay below env: members are initialised in the order of declaration, and this reference
  // comes from env.plug.
  softkey::SoftKey& key;
  std::shared_ptr<fido_test::HeldCredentials> credentials = std::make_shared<fido_test::HeldCredentials>();

  // The limit the key enforces stays at 2 whatever it reports. With nullopt the key thus refuses
  // three ids although its getInfo announced no limit.
  explicit KeyTakingTwoPerList(std::vector<ByteString> held, std::optional<std::uint64_t> reported = 2)
      : key(env.plug(kPath, fido_test::listing_at_most(reported, KeyConfig::ctap21().with_pin("1234")))) {
    credentials->held = std::move(held);
    credentials->max_count = 2;
    // The handlers share ownership of the credentials instead of pointing back to this struct, so
    // what they use lives as long as they do.
    auto shared = credentials;
    key.ctap().set(0x02, [shared](std::span<const std::uint8_t> parameters) { return shared->get_assertion(parameters); });
    key.ctap().set(0x01, [shared](std::span<const std::uint8_t> parameters) { return shared->make_credential(parameters); });
  }

  // One list for each makeCredential, in the order received. A request without member 5 gives an
  // empty list and is not skipped, so the result also counts the registrations sent.
  std::vector<std::vector<ByteString>> exclude_lists() const {
    std::vector<std::vector<ByteString>> lists;
    for (const auto& request : key.ctap_log()) {
      if (request.command != 0x01) continue;
      const auto decoded = request.decoded();
      std::vector<ByteString> list;
      if (const auto* excluded = decoded->find(5)) {
        for (const auto& descriptor : *excluded->as_array()) list.push_back(*descriptor.find("id")->as_bytes());
      }
      lists.push_back(std::move(list));
    }
    return lists;
  }
};

// The whole list goes first, as it would to any key; only the key's refusal brings getInfo
// and the silent probes.
TEST(RegisterKeyAnchor, AListTheKeyRefusesIsProbedInBatchesBeforeTheOneTouch) {
  // Nine ids at two a batch make five: {0,1}, {2,3}, {4,5}, {6,7} and {8}. The key holds the last
  // id, so the search has to go through all five batches before it finds one.
  const auto known = fido_test::ids(9);
  KeyTakingTwoPerList key_side({known[8]});
  auto answer = key_side.env.run(request_in(Mode::Pin, known));
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), kAlreadyRegistered);

  // The PIN token; the whole list, refused; getInfo; five silent probes; the batch that holds
  // the key's, authenticated.
  EXPECT_EQ(fido_test::commands_received(key_side.key),
            (std::vector<std::uint8_t>{0x06, 0x06, 0x01, 0x04, 0x02, 0x02, 0x02, 0x02, 0x02, 0x01}));
  // After the whole list the registration carries just the batch that matched, here the fifth with
  // its single id. The key then answers that the credential is excluded, which becomes the
  // already-registered text.
  EXPECT_EQ(key_side.exclude_lists(), (std::vector<std::vector<ByteString>>{known, {known[8]}}));
  // The probes ask for no user presence, so the search costs the user no touch.
  for (const auto& [list, asked_presence] : key_side.credentials->lists()) EXPECT_FALSE(asked_presence);
  // The second registration is authenticated like the first. The command list shows no further
  // 0x06, so no new PIN exchange was made for it.
  EXPECT_NE(key_side.key.ctap_log().back().decoded()->find(8), nullptr);
}

// With no batch holding one of the key's credentials, the registration goes with the first
// batch, which the key takes.
TEST(RegisterKeyAnchor, InBatchesAKeyHoldingNoneOfTheIdsGetsItsAnchor) {
  // Five ids make the batches {0,1}, {2,3} and {4}, hence the three requests expected below.
  const auto known = fido_test::ids(5);
  KeyTakingTwoPerList key_side({});
  auto answer = key_side.env.run(request_in(Mode::TouchOnly, known));
  ASSERT_TRUE(answer.ok()) << answer.error();
  // The first batch still goes along, although no probe found a credential in it.
  EXPECT_EQ(key_side.exclude_lists(), (std::vector<std::vector<ByteString>>{known, {known[0], known[1]}}));
  EXPECT_EQ(key_side.credentials->requests.size(), 3u);
}

// A key that refuses a list its getInfo allows is asked one id at a time. The registration sent
// after the probes carries the same client data as the refused one.
TEST(RegisterKeyAnchor, AKeyRefusingAListItsLimitsAllowIsProbedOneIdAtATime) {
  const auto known = fido_test::ids(3);
  // The key refuses more than two ids but reports no limit, so getInfo gives no batch size to use.
  // The id it holds is the third, which takes three single probes to reach.
  KeyTakingTwoPerList key_side({known[2]}, std::nullopt);
  auto answer = key_side.env.run(request_in(Mode::TouchOnly, known));
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), kAlreadyRegistered);
  EXPECT_EQ(fido_test::commands_received(key_side.key),
            (std::vector<std::uint8_t>{0x01, 0x04, 0x02, 0x02, 0x02, 0x01}));
  EXPECT_EQ(key_side.exclude_lists(), (std::vector<std::vector<ByteString>>{known, {known[2]}}));
  std::vector<ByteString> hashes;
  for (const auto& request : key_side.key.ctap_log()) {
    if (request.command == 0x01) hashes.push_back(*request.decoded()->find(1)->as_bytes());
  }
  ASSERT_EQ(hashes.size(), 2u);
  // Equal hashes show that both requests belong to one registration: the challenge is made once,
  // not again for the second attempt.
  EXPECT_EQ(hashes[0], hashes[1]);
}

struct WholeListCase {
  const char* name;
  int ids;
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in a failure
// instead of the raw bytes of the struct.
void PrintTo(const WholeListCase& c, std::ostream* out) { *out << c.name; }

class RegisterKeyAnchorWithinLimits : public ::testing::TestWithParam<WholeListCase> {};

// Within the key's limits the exchange is makeCredential alone, no getInfo before it.
TEST_P(RegisterKeyAnchorWithinLimits, SendsTheWholeListInOneRequest) {
  const WholeListCase& c = GetParam();
  // The key holds none of the ids, so the registration succeeds and no exclusion can end it early.
  KeyTakingTwoPerList key_side({});
  ASSERT_TRUE(key_side.env.run(request_in(Mode::TouchOnly, fido_test::ids(c.ids))).ok());
  EXPECT_EQ(fido_test::commands_received(key_side.key), (std::vector<std::uint8_t>{0x01}));
  EXPECT_EQ(key_side.exclude_lists(), (std::vector<std::vector<ByteString>>{fido_test::ids(c.ids)}));
}

// Zero, one and two ids stay within the two the key takes. A third would bring the refusal and the
// probes tested above.
INSTANTIATE_TEST_SUITE_P(Lists, RegisterKeyAnchorWithinLimits,
                         ::testing::Values(WholeListCase{"Empty", 0}, WholeListCase{"OneId", 1},
                                           WholeListCase{"AtTheLimit", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
