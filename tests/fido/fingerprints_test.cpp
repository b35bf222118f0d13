// The sensor's properties, the list of enrolled fingerprints, naming and removing one, against
// software keys with a fingerprint sensor: the second attempt under the other bio-enrollment
// command, the guards before the key is asked, and a wrong PIN, which no fingerprint request
// sends twice.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ctap_log_reading.hpp"
#include "service_fixture.hpp"

namespace {

using fido_test::ServiceOverSoftKeys;
using qvd::Json;
using qvd::SecretText;
using softkey::FingerprintTemplate;
using softkey::KeyConfig;

// Each test builds its own ServiceOverSoftKeys, plugs in a software key whose KeyConfig decides
// which commands it knows and how it fails, runs one service request against it and compares the
// answer with exact JSON or error text. The key is then checked from its own side: its stored
// fingerprints and PIN retries show the effect, and its request log shows which commands were
// tried and how often the PIN was sent. Fingerprints are added after plugging and before the
// request. The parameterized suites run one body over a table of keys or requests, with the
// expected answer mostly kept in the table.
constexpr const char* kPath = "/dev/hidraw7";
// Both the PIN set on the keys and the default PIN of the requests, so a test gets a wrong PIN
// only by passing another text to pin().
constexpr const char* kPin = "1234";

// `commands` holds the bio-enrollment command bytes the key knows: 0x09 is the standard one, 0x40
// the prototype. With the default set the first attempt can succeed; {0x40} makes the attempt
// under 0x09 fail and forces the second; {0x09} makes the second fail instead.
KeyConfig bio_key(std::set<std::uint8_t> commands = {0x09, 0x40}, KeyConfig config = KeyConfig::ctap21()) {
  return config.with_pin(kPin).with_bio_enrollment(std::move(commands));
}

SecretText pin(const char* text = kPin) { return SecretText(text); }

// The bio-enrollment subcommands the key received, in order.
std::vector<std::int64_t> bio_subcommands(const softkey::SoftKey& key) {
  std::vector<std::int64_t> subcommands;
  for (const auto& request : key.ctap_log()) {
    // Both command bytes count, so a retry under the other command shows up as further entries in
    // the same list.
    if (request.command != 0x09 && request.command != 0x40) continue;
    // Member 0x02 is the subcommand. A request without one, such as getModality, is recorded as -1
    // rather than dropped, so the list keeps one entry per request.
    subcommands.push_back(fido_test::request_member(request, 0x02).value_or(-1));
  }
  return subcommands;
}

// Counts the clientPIN requests that send the PIN: 0x05, getPinToken, and 0x09, which asks for a
// token with permissions. Key agreement, 0x02, is left out, so the log {0x02, 0x05, 0x02, 0x05}
// counts as 2. The result is thus the number of attempts that reached the PIN.
int token_requests(const softkey::SoftKey& key) {
  int count = 0;
  for (const std::int64_t subcommand : fido_test::client_pin_subcommands(key))
    count += subcommand == 0x05 || subcommand == 0x09;
  return count;
}

// An empty optional makes the key leave that property out of its sensor information, which differs
// from reporting 0. `expected` is the whole serialized answer, so the order of its members matters
// too.
struct SensorCase {
  const char* name;
  std::optional<std::uint64_t> kind;
  std::optional<std::uint64_t> samples;
  std::optional<std::uint64_t> name_limit;
  const char* expected;
};

// Used by the TEST_P below only. The plain TESTs that share its name take no parameter and run as
// a separate suite, since this one is registered with the prefix Sensors/.
class SensorInfo : public ::testing::TestWithParam<SensorCase> {};

TEST_P(SensorInfo, IsAnsweredAsTheSensorReportsIt) {
  ServiceOverSoftKeys env;
  KeyConfig config = bio_key();
  config.fingerprint_sensor.fingerprint_kind = GetParam().kind;
  config.fingerprint_sensor.max_capture_samples = GetParam().samples;
  config.fingerprint_sensor.max_template_friendly_name = GetParam().name_limit;
  env.plug(kPath, config);
  auto answer = env.run(qvd::GetBioSensorInfo{});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(answer->dump(), GetParam().expected);
}

// Kinds 1 and 2 have names; 3 and a missing kind both become "unknown". Missing numbers become 0,
// so an answer cannot tell a key without a name limit from one reporting 0.
INSTANTIATE_TEST_SUITE_P(
    Sensors, SensorInfo,
    ::testing::Values(
        SensorCase{"touch", 1, 4, 15, R"({"fingerprintKind":"touch","maxCaptureSamples":4,"maxNameLength":15})"},
        SensorCase{"swipe", 2, 8, 0, R"({"fingerprintKind":"swipe","maxCaptureSamples":8,"maxNameLength":0})"},
        SensorCase{"other_kind", 3, 5, 64, R"({"fingerprintKind":"unknown","maxCaptureSamples":5,"maxNameLength":64})"},
        SensorCase{"nothing_reported", std::nullopt, std::nullopt, std::nullopt,
                   R"({"fingerprintKind":"unknown","maxCaptureSamples":0,"maxNameLength":0})"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SensorInfo, IsAskedUnderTheOtherCommandWhenTheFirstFails) {
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, bio_key({0x40}));
  auto answer = env.run(qvd::GetBioSensorInfo{});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ((*answer)["fingerprintKind"], "touch");
  // 0x04 is getInfo. The attempt under 0x09 stops at its first refused request, so that byte
  // appears once; under 0x40 both getModality and the sensor information request go through.
  EXPECT_EQ(fido_test::commands_received(key), (std::vector<std::uint8_t>{0x04, 0x09, 0x40, 0x40}));
}

TEST(SensorInfo, FailsWithTheSecondFailureWhenBothCommandsFail) {
  ServiceOverSoftKeys env;
  // This key knows neither 0x09 nor 0x40, so both attempts are refused as unknown commands, and
  // the answer carries a single status.
  env.plug(kPath, KeyConfig::ctap21());
  auto answer = env.run(qvd::GetBioSensorInfo{});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "指紋センサー情報の取得に失敗しました: 0x01 CTAP1_ERR_INVALID_COMMAND");
}

// The number in a made-up name counts every entry, named or not: the fourth fingerprint becomes 指紋
// 4 although it is only the second without a name. Template ids keep their leading zeros, so 00 0F
// is written "000f".
TEST(ListFingerprints, NamesUnnamedFingerprintsByTheirPositionInTheKeysList) {
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, bio_key());
  key.add_fingerprint({{0x01, 0x02}, "Thumb"});
  key.add_fingerprint({{0xAB, 0xCD}, std::nullopt});
  key.add_fingerprint({{0x00, 0x0F}, "Index"});
  key.add_fingerprint({{0x77}, ""});  // an empty name is no name
  auto answer = env.run(qvd::ListFingerprints{.pin = pin()});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(answer->dump(), Json::array({{{"templateId", "0102"}, {"friendlyName", "Thumb"}},
                                         {{"templateId", "abcd"}, {"friendlyName", "指紋 2"}},
                                         {{"templateId", "000f"}, {"friendlyName", "Index"}},
                                         {{"templateId", "77"}, {"friendlyName", "指紋 4"}}})
                                .dump());
}

TEST(ListFingerprints, MakesANameTheKeyCutValidText) {
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, bio_key());
  key.add_fingerprint({{0x01}, std::string("\xE6\x8C\x87\xE6\x8C")});  // 指, then half of the next
  auto answer = env.run(qvd::ListFingerprints{.pin = pin()});
  ASSERT_TRUE(answer.ok()) << answer.error();
  // The first three bytes are a whole character and stay. Each of the two left-over bytes, E6 and
  // 8C, is replaced by its own U+FFFD (EF BF BD), not the pair by one.
  EXPECT_EQ((*answer)[0]["friendlyName"], "\xE6\x8C\x87\xEF\xBF\xBD\xEF\xBF\xBD");
}

class EmptyListing : public ::testing::TestWithParam<std::uint8_t> {};

TEST_P(EmptyListing, IsAnEmptyListWhateverTheKeyAnswers) {
  ServiceOverSoftKeys env;
  KeyConfig config = bio_key();
  config.fingerprint_sensor.empty_enumeration_status = GetParam();
  auto& key = env.plug(kPath, config);
  auto answer = env.run(qvd::ListFingerprints{.pin = pin()});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(*answer, Json::array());
  // A single enumeration, 0x04, although the key also knows 0x40: a status that means "nothing
  // enrolled" counts as an answer and must not start the second attempt.
  EXPECT_EQ(bio_subcommands(key), std::vector<std::int64_t>{0x04});
}

// 0x2C is CTAP2_ERR_INVALID_OPTION and 0x2E is NO_CREDENTIALS; keys differ in which one they give
// for an empty list.
INSTANTIATE_TEST_SUITE_P(Statuses, EmptyListing, ::testing::Values(0x2C, 0x2E));

struct RetriedListingCase {
  const char* name;
  KeyConfig config;
  bool enrolled;  // one fingerprint, "Ring", or none
  // JSON text when the listing succeeds, the error message when it fails; the test picks whichever
  // the answer holds.
  const char* answer;
};

class RetriedListing : public ::testing::TestWithParam<RetriedListingCase> {};

// The first command fails for another reason than the PIN: the other command answers.
TEST_P(RetriedListing, AnswersWhatTheOtherCommandGave) {
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, GetParam().config);
  if (GetParam().enrolled) key.add_fingerprint({{0x05}, "Ring"});
  auto answer = env.run(qvd::ListFingerprints{.pin = pin()});
  EXPECT_EQ(answer.ok() ? answer->dump() : answer.error(), GetParam().answer);
  // Each attempt fetches its own token, so the PIN is sent twice even when the second attempt
  // fails as well. That is harmless to the retry counter only because the PIN is right here.
  EXPECT_EQ(token_requests(key), 2);
}

// The status is reached only by the second attempt, since the first is already refused under 0x09.
// This shows that an empty list is recognised under 0x40 too.
KeyConfig preview_only_key_answering_empty_with(std::uint8_t status) {
  KeyConfig config = bio_key({0x40});
  config.fingerprint_sensor.empty_enumeration_status = status;
  return config;
}

INSTANTIATE_TEST_SUITE_P(
    Keys, RetriedListing,
    ::testing::Values(
        RetriedListingCase{"Templates", bio_key({0x40}), true, R"([{"templateId":"05","friendlyName":"Ring"}])"},
        RetriedListingCase{"NoCredentials", preview_only_key_answering_empty_with(0x2E), false, "[]"},
        RetriedListingCase{"InvalidOption", preview_only_key_answering_empty_with(0x2C), false, "[]"},
        RetriedListingCase{"BothFail", KeyConfig::ctap21().with_pin(kPin), false,
                           "登録済み指紋一覧の取得に失敗しました: 0x01 CTAP1_ERR_INVALID_COMMAND"}),
    [](const auto& info) { return std::string(info.param.name); });

// A CTAP 2.1-PRE key with only the prototype command and no pinUvAuthToken, answering an empty
// enumeration with 0x01 and a clientPIN subcommand it lacks with 0x7F, as a foreign firmware does:
// neither attempt asks for a token with permissions, so the key's own 0x01 is the answer, not the
// 0x7F of a token request it cannot serve.
TEST(ListFingerprints, OnAPrototypeOnlyKeyAnswersItsOwnRefusalNotATokenFailure) {
  KeyConfig config = bio_key({0x40}, KeyConfig::ctap21_pre());
  // Unlike 0x2C and 0x2E, 0x01 is not read as an empty list, so the listing fails instead of
  // answering [].
  config.fingerprint_sensor.empty_enumeration_status = 0x01;
  config.unknown_client_pin_subcommand_status = 0x7F;
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, config);
  auto answer = env.run(qvd::ListFingerprints{.pin = pin()});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "登録済み指紋一覧の取得に失敗しました: 0x01 CTAP1_ERR_INVALID_COMMAND");
  // Key agreement and getPinToken before each attempt.
  EXPECT_EQ(fido_test::client_pin_subcommands(key), (std::vector<std::int64_t>{0x02, 0x05, 0x02, 0x05}));
}

TEST(SetFingerprintName, NamesTheTemplateOnTheKey) {
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, bio_key());
  key.add_fingerprint({{0x0A, 0x0B}, std::nullopt});
  // The id is given in mixed case on purpose: "0A0b" must reach the template stored as 0A 0B.
  auto answer = env.run(qvd::SetFingerprintName{.template_id = "0A0b", .name = "Little", .pin = pin()});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(*answer, Json(nullptr));
  EXPECT_EQ(key.stored().fingerprints[0].name, "Little");
}

class NoNameLimit : public ::testing::TestWithParam<std::optional<std::uint64_t>> {};

TEST_P(NoNameLimit, KeepsTheKeyFromBeingAsked) {
  ServiceOverSoftKeys env;
  KeyConfig config = bio_key();
  // A limit of 0 or none at all must stop the rename, even though the PIN is right and the
  // template exists.
  config.fingerprint_sensor.max_template_friendly_name = GetParam();
  auto& key = env.plug(kPath, config);
  key.add_fingerprint({{0x0A}, std::nullopt});
  auto answer = env.run(qvd::SetFingerprintName{.template_id = "0a", .name = "Little", .pin = pin()});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(
      answer.error(),
      "KEY_DOES_NOT_SUPPORT_FRIENDLY_NAME: このセキュリティキーはハードウェア内への指紋名保存に対応していません。");
  // No 0x05, setFriendlyName, follows: the refusal comes from the reported limit and not from the
  // key turning the name down.
  EXPECT_EQ(bio_subcommands(key), (std::vector<std::int64_t>{-1, 0x07}));  // getModality, sensor info
}

// The sensor information answers 0 for a key that does not report its limit.
INSTANTIATE_TEST_SUITE_P(Limits, NoNameLimit, ::testing::Values(0, std::nullopt), [](const auto& info) {
  // Tests whether the optional holds a value, not the value itself, so a limit of 0 is named
  // "Zero" and only nullopt gives "NotReported".
  return info.param ? std::string("Zero") : std::string("NotReported");
});

struct OtherCommandCase {
  const char* name;
  qvd::ServiceRequest request;
  // The complete list expected on the key afterwards, in order, so a change to the wrong template
  // fails the test as well.
  std::vector<FingerprintTemplate> left;
};

class ChangeUnderTheOtherCommand : public ::testing::TestWithParam<OtherCommandCase> {};

// A CTAP 2.1 key that knows only the prototype command: the first attempt goes under the standard
// one and fails, the second succeeds. Naming goes ahead although the sensor could not be asked.
TEST_P(ChangeUnderTheOtherCommand, Succeeds) {
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, bio_key({0x40}));
  key.add_fingerprint({{0x01}, std::nullopt});
  key.add_fingerprint({{0x02}, "Index"});
  auto answer = env.run(GetParam().request);
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(*answer, Json(nullptr));
  EXPECT_EQ(key.stored().fingerprints, GetParam().left);
  // One token for the failed attempt under 0x09 and another for the one under 0x40.
  EXPECT_EQ(token_requests(key), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, ChangeUnderTheOtherCommand,
    ::testing::Values(OtherCommandCase{"Rename",
                                       qvd::SetFingerprintName{.template_id = "01", .name = "Thumb", .pin = pin()},
                                       {{{0x01}, "Thumb"}, {{0x02}, "Index"}}},
                      OtherCommandCase{"Remove", qvd::RemoveFingerprint{.template_id = "01", .pin = pin()},
                                       {{{0x02}, "Index"}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SetFingerprintName, ANameTheKeyRefusesUnderBothCommandsNamesBothFailures) {
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, bio_key());
  key.add_fingerprint({{0x0A}, std::nullopt});
  // Sixteen characters are more than this key takes. The length is judged by the key, not
  // beforehand by the service, so the name is sent under both commands and the message quotes the
  // status of each.
  auto answer = env.run(qvd::SetFingerprintName{.template_id = "0a", .name = std::string(16, 'x'), .pin = pin()});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(),
            "指紋の名前変更に失敗しました (1st: 0x03 CTAP1_ERR_INVALID_LENGTH, 2nd: 0x03 CTAP1_ERR_INVALID_LENGTH)");
}

struct TemplateIdCase {
  const char* name;
  qvd::ServiceRequest request;
};

class BadTemplateId : public ::testing::TestWithParam<TemplateIdCase> {};

TEST_P(BadTemplateId, IsRefusedBeforeTheKeyIsOpened) {
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, bio_key());
  auto answer = env.run(GetParam().request);
  ASSERT_FALSE(answer.ok());
  EXPECT_TRUE(answer.error().starts_with("無効なテンプレートIDです: ")) << answer.error();
  // Not even getInfo was sent, so an unreadable id costs neither a PIN check nor any other
  // exchange. That is also why no fingerprint is enrolled here.
  EXPECT_TRUE(key.messages().empty());
}

// "abc" fails for its odd number of digits; "0g" and "zz" have an even length and fail only for
// their characters, so both checks are covered.
INSTANTIATE_TEST_SUITE_P(
    Requests, BadTemplateId,
    ::testing::Values(
        TemplateIdCase{"rename_odd", qvd::SetFingerprintName{.template_id = "abc", .name = "n", .pin = pin()}},
        TemplateIdCase{"rename_not_hex", qvd::SetFingerprintName{.template_id = "0g", .name = "n", .pin = pin()}},
        TemplateIdCase{"remove_not_hex", qvd::RemoveFingerprint{.template_id = "zz", .pin = pin()}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(RemoveFingerprint, RemovesTheTemplateFromTheKey) {
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, bio_key());
  key.add_fingerprint({{0x01}, "Thumb"});
  key.add_fingerprint({{0x02}, "Index"});
  auto answer = env.run(qvd::RemoveFingerprint{.template_id = "01", .pin = pin()});
  ASSERT_TRUE(answer.ok()) << answer.error();
  const std::vector<FingerprintTemplate> left = {{{0x02}, "Index"}};
  EXPECT_EQ(key.stored().fingerprints, left);
}

TEST(RemoveFingerprint, AnUnknownTemplateAnswersTheFirstFailure) {
  ServiceOverSoftKeys env;
  // Only 0x09 is known, so the two attempts fail with different statuses and the answer shows
  // which one is kept: the first, whereas the sensor information reports the second.
  auto& key = env.plug(kPath, bio_key({0x09}));
  key.add_fingerprint({{0x01}, "Thumb"});
  auto answer = env.run(qvd::RemoveFingerprint{.template_id = "02", .pin = pin()});
  ASSERT_FALSE(answer.ok());
  // The retry under 0x40 fails otherwise (the key does not know that command).
  EXPECT_EQ(answer.error(), "指紋の削除に失敗しました: 0x2C CTAP2_ERR_INVALID_OPTION");
  // Proves that the retry really took place, so 0x2C was chosen over a later failure and was not
  // simply the only one.
  EXPECT_EQ(fido_test::commands_received(key).back(), 0x40);
}

struct GuardCase {
  const char* name;
  bool plugged;
  bool force_pin_change;
  const char* answer;
};

class Guard : public ::testing::TestWithParam<GuardCase> {};

TEST_P(Guard, AnswersBeforeAnyBioEnrollment) {
  // All three carry the right PIN and a well-formed template id, so neither can be the cause of
  // the refusal.
  const qvd::ServiceRequest requests[] = {
      qvd::ListFingerprints{.pin = pin()},
      qvd::SetFingerprintName{.template_id = "01", .name = "n", .pin = pin()},
      qvd::RemoveFingerprint{.template_id = "01", .pin = pin()},
  };
  for (const qvd::ServiceRequest& request : requests) {
    // A fresh service and key for each request keep the log and the stored fingerprints from
    // carrying over to the next one.
    ServiceOverSoftKeys env;
    KeyConfig config = bio_key();
    // `info` is a variant, and std::get throws if the configuration holds another alternative than
    // InfoShape.
    std::get<softkey::InfoShape>(config.info).force_pin_change = GetParam().force_pin_change;
    if (GetParam().plugged) env.plug(kPath, config).add_fingerprint({{0x01}, "Thumb"});
    auto answer = env.run(request);
    const auto name = qvd::request_wire_name(request);
    ASSERT_FALSE(answer.ok()) << name;
    EXPECT_EQ(answer.error(), GetParam().answer) << name;
    // Null in the NoKey case, where nothing was plugged and there is no log to look at.
    if (softkey::SoftKey* key = env.hid.key(kPath)) {
      EXPECT_TRUE(bio_subcommands(*key).empty()) << name;
      EXPECT_EQ(key->stored().fingerprints.size(), 1u) << name;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Guard,
    ::testing::Values(GuardCase{"NoKey", false, false, "FIDO セキュリティキーが接続されていません。"},
                      GuardCase{"PinChangePending", true, true,
                                "FORCE_PIN_CHANGE: このキーは次回 PIN 変更が必要なため、PIN "
                                "を変更するまで PIN を使う操作はできません。"}),
    [](const auto& info) { return std::string(info.param.name); });

struct WrongPinCase {
  const char* name;
  qvd::ServiceRequest request;
  const char* answer;
};

class WrongPin : public ::testing::TestWithParam<WrongPinCase> {};

// Design 8.4: the retry with the other command never sends a wrong PIN again.
TEST_P(WrongPin, CostsExactlyOneRetry) {
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, bio_key());
  key.add_fingerprint({{0x01}, "Thumb"});
  auto answer = env.service.handle_request(GetParam().request, qvd::discarding_sink());
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), GetParam().answer);
  // The wrong PIN costs one try out of kMaxPinRetries; a second attempt with it would cost
  // another.
  EXPECT_EQ(key.stored().pin_retries, softkey::kMaxPinRetries - 1);
  // The key knows both commands, so only the PIN failure itself keeps the second attempt from
  // running. Other failures lead to 2 here.
  EXPECT_EQ(token_requests(key), 1);
}

// Starting an enrolment follows the same rule as the three fingerprint requests. The rename
// message quotes one status rather than a 1st and a 2nd, because no second attempt was made.
INSTANTIATE_TEST_SUITE_P(
    Requests, WrongPin,
    ::testing::Values(WrongPinCase{"list", qvd::ListFingerprints{.pin = pin("9999")},
                                   "登録済み指紋一覧の取得に失敗しました: 0x31 CTAP2_ERR_PIN_INVALID"},
                      WrongPinCase{"rename",
                                   qvd::SetFingerprintName{.template_id = "01", .name = "n", .pin = pin("9999")},
                                   "指紋の名前変更に失敗しました: 0x31 CTAP2_ERR_PIN_INVALID"},
                      WrongPinCase{"remove", qvd::RemoveFingerprint{.template_id = "01", .pin = pin("9999")},
                                   "指紋の削除に失敗しました: 0x31 CTAP2_ERR_PIN_INVALID"},
                      WrongPinCase{"enrol", qvd::StartBioEnroll{.pin = pin("9999"), .friendly_name = std::nullopt},
                                   "指紋登録の開始に失敗しました: 0x31 CTAP2_ERR_PIN_INVALID"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
