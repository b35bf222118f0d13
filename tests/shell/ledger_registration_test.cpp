// register_key on software keys: the registration policy row by row, the record it stores, and
// a key that already holds one of the ledger's anchors, found with no further request, by asking
// the key, or not at all (then nothing is written); an edit and a deletion made while the user
// is asked to touch the key.

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "ledger/ledger_template.hpp"
#include "ledger_fixture.hpp"
#include "qvd/ledger_anchor.hpp"

namespace pipeline_test {
namespace {

using qvd::Json;
using softkey::KeyConfig;

// The answer when the key reports that it holds one of the ledger's anchors but no record can be
// given for it.
constexpr const char* kAlreadyRegistered = "このセキュリティキーは既にキー管理に登録されています。";

// The old entry is erased first, so the option appears once with the new value. The configuration
// must hold an InfoShape with its options set, as std::get throws for another alternative.
KeyConfig with_option(KeyConfig config, const std::string& name, bool value) {
  auto& options = *std::get<softkey::InfoShape>(config.info).options;
  std::erase_if(options, [&](const auto& option) { return option.first == name; });
  options.emplace_back(name, value);
  return config;
}

KeyConfig forcing_pin_change(KeyConfig config) {
  std::get<softkey::InfoShape>(config.info).force_pin_change = true;
  return config;
}

// Sets the number of credential ids the key says it takes in one list, so that a short ledger can
// exceed it.
KeyConfig listing_at_most(std::uint64_t count, KeyConfig config) {
  std::get<softkey::InfoShape>(config.info).max_credential_count_in_list = count;
  return config;
}

// Members of extra are added or overwrite the defaults, so a test names only what it changes, such
// as a nickname that is too long.
Json registration(Json extra = Json::object()) {
  Json args = {{"nickname", "Desk key"}, {"colorTag", "#3B82F6"}, {"memo", "line 1\nline 2"}, {"tags", {"office"}}};
  for (const auto& [member, value] : extra.items()) args[member] = value;
  return args;
}

class Registration : public LedgerCommandTest {
 protected:
  // Registers the plugged key with its PIN "1234"; the record's JSON.
  Json register_with_pin(softkey::SoftKey& key, Json extra = Json::object()) {
    // The touch is given before the command, because the call returns only when the registration
    // is over.
    key.touch();
    // Set last, so it wins over a pin the caller may have passed in extra.
    extra["pin"] = "1234";
    const Json result = answer("register_key", registration(std::move(extra)));
    EXPECT_EQ(result["isAlreadyRegistered"], false);
    return result["record"];
  }
};

// One row of the policy test. The requests are checked for refused rows too, as they show whether
// the decision fell before or after the key was asked for a credential.
struct PolicyRow {
  const char* name;
  KeyConfig key;
  Json args;
  std::string refusal;  // empty: the key registers
  std::vector<std::string> requests;
};

void PrintTo(const PolicyRow& row, std::ostream* out) { *out << row.name; }

class RegistrationPolicy : public Registration, public ::testing::WithParamInterface<PolicyRow> {};

// Runs a row and, when it registers, goes on to identify the key, which proves that the stored
// credential id is one the key accepts.
TEST_P(RegistrationPolicy, RegistersOrRefusesBeforeTheKeyIsAsked) {
  const PolicyRow& row = GetParam();
  auto& key = plug(row.key);
  // A row carries only a configuration, so the fingerprint has to be added here. The pointer is
  // tested first because a key need not have an info shape.
  if (key.config().info_shape() && key.config().info_shape()->option("bioEnroll"))
    key.add_fingerprint({{0x01}, "Thumb"});
  // Given in refused rows as well, so that no refusal can stem from a missing touch.
  key.touch();
  const auto outcome = invoke("register_key", registration(row.args));
  EXPECT_EQ(requests(), row.requests);
  if (!row.refusal.empty()) {
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, row.refusal);
    // A refusal leaves no trace, not even an empty ledger file.
    EXPECT_FALSE(std::filesystem::exists(keys_file()));
    return;
  }
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(outcome.value["isAlreadyRegistered"], false);
  ASSERT_EQ(stored().size(), 1u);
  // The stored protocol follows the key's capability: CBOR support gives ctap2, anything else u2f.
  EXPECT_EQ(stored()[0].protocol, key.config().has_capability(softkey::kCapCbor) ? "ctap2" : "u2f");
  // The key recognises its new anchor.
  key.touch();
  const Json pin = key.config().pin ? Json{{"pin", *key.config().pin}} : Json::object();
  EXPECT_EQ(answer("identify_connected_key", pin)["id"], stored()[0].id);
}

// The requests of a registration that gets as far as the credential on a CTAP2 key.
const std::vector<std::string> kAnchor = {"getDeviceInfo", "registerKeyAnchor"};
// Reading the device info is enough for these refusals; the key is not asked to create anything
// and the user need not touch it.
const std::vector<std::string> kNotAsked = {"getDeviceInfo"};

// A set PIN must be given even if touch only is allowed, and spaces, the ideographic one included,
// count as no PIN. A key without PIN or fingerprint needs allowTouchOnly, where null means no, and
// alwaysUv rules that way out. A U2F key registers without either argument. A pending PIN change
// refuses even the right PIN. The wrong PIN is the one refusal that comes after the credential
// request, since only the key can judge it.
INSTANTIATE_TEST_SUITE_P(
    Rows, RegistrationPolicy,
    ::testing::Values(
        PolicyRow{"Pin", KeyConfig::ctap21().with_pin("1234"), {{"pin", "1234"}}, "", kAnchor},
        PolicyRow{
            "BuiltInUv", KeyConfig::ctap21().with_bio_enrollment({0x09}), {{"allowTouchOnly", true}}, "", kAnchor},
        PolicyRow{"TouchOnly", KeyConfig::ctap21(), {{"allowTouchOnly", true}}, "", kAnchor},
        PolicyRow{"U2f", KeyConfig::u2f_only(), Json::object(), "", {"getDeviceInfo", "registerKeyAnchorU2f"}},
        PolicyRow{"PinRequired",
                  KeyConfig::ctap21().with_pin("1234"),
                  {{"allowTouchOnly", true}},
                  "PIN_REQUIRED: このセキュリティキーの登録にはPINの入力が必要です。",
                  kNotAsked},
        PolicyRow{"BlankPinIsNoPin",
                  KeyConfig::ctap21().with_pin("1234"),
                  {{"pin", " \u3000 "}},
                  "PIN_REQUIRED: このセキュリティキーの登録にはPINの入力が必要です。",
                  kNotAsked},
        PolicyRow{"PinNotSet",
                  KeyConfig::ctap21(),
                  {{"allowTouchOnly", nullptr}},
                  "PIN_NOT_SET: キーの登録には PIN または指紋による本人確認が必要です。先に PIN を設定してください。",
                  kNotAsked},
        PolicyRow{"TouchOnlyNotAllowed",
                  with_option(KeyConfig::ctap21(), "alwaysUv", true),
                  {{"allowTouchOnly", true}},
                  "TOUCH_ONLY_NOT_ALLOWED: このキーは本人確認なしでは登録できない設定です。",
                  kNotAsked},
        PolicyRow{
            "ForcePinChange",
            forcing_pin_change(KeyConfig::ctap21().with_pin("1234")),
            {{"pin", "1234"}},
            "FORCE_PIN_CHANGE: このキーは次回 PIN 変更が必要なため、PIN を変更するまで PIN を使う操作はできません。",
            kNotAsked},
        PolicyRow{"WrongPin",
                  KeyConfig::ctap21().with_pin("1234"),
                  {{"pin", "4321"}},
                  "PIN_INVALID: PINが正しくありません。",
                  kAnchor}),
    [](const auto& info) { return std::string(info.param.name); });

// A template of an active required text with a default, an optional number, a select with a
// default, and an archived field.
zo::ledger::LedgerTemplate asset_template() {
  using zo::ledger::CustomFieldDef;
  using zo::ledger::CustomFieldType;
  // The default of asset fills in for a blank value, count has nothing to fall back on, and old is
  // required but archived, so a registration must not ask for it.
  return zo::ledger::LedgerTemplate{
      .version = 1,
      .updated_at = std::nullopt,
      .fields = {
          CustomFieldDef{.id = "asset",
                         .label = "Asset",
                         .field_type = CustomFieldType::text,
                         .required = true,
                         .default_value = Json("A-0")},
          CustomFieldDef{.id = "count", .label = "Count", .field_type = CustomFieldType::number},
          CustomFieldDef{.id = "site",
                         .label = "Site",
                         .field_type = CustomFieldType::select,
                         .default_value = Json("Tokyo"),
                         .options = {"Tokyo", "Osaka"}},
          CustomFieldDef{
              .id = "old", .label = "Old", .field_type = CustomFieldType::text, .required = true, .archived = true}}};
}

// Checks a complete record member by member, then that the answer and the file agree.
TEST_F(Registration, StoresTheArgumentsTheKeysModelAndOneTime) {
  // The cache describes the key's model under its AAGUID, written as 32 hexadecimal digits without
  // hyphens. Its description must win over the USB product name, which the next test expects when
  // there is no cache.
  metadata_.write_cache_file(*zo::mds::write_mds_cache(zo::mds::MdsCache{
      .no = 1,
      .next_update = "2099-01-01",
      .fetched_at = "2024-05-02T09:30:00+00:00",
      .entries = {{"5f3b7c1e21214d0a9b610c2e514e2121", zo::mds::MdsCacheEntry{.description = "Soft Key 2.1 (MDS)"}}}}));
  ASSERT_TRUE(zo::ledger::write_ledger_template(data_folder(), asset_template()).ok());
  auto& key = plug(KeyConfig::ctap21().with_pin("1234"));
  // Asset is blank and takes its default A-0, " 12 " becomes 12.0, site is absent and takes Tokyo,
  // and unknown is dropped because no field describes it.
  const Json record =
      register_with_pin(key, {{"customFields", {{"asset", " \u3000"}, {"count", " 12 "}, {"unknown", 1}}}});

  // Collected in the order of iteration, so the comparison fixes the order of the members as well
  // as their names.
  std::vector<std::string> members;
  for (const auto& [member, value] : record.items()) members.push_back(member);
  EXPECT_EQ(members, (std::vector<std::string>{"id", "credentialId", "protocol", "rpId", "nickname", "colorTag", "memo",
                                               "tags", "productName", "aaguid", "registeredAt", "lastConnectedAt",
                                               "updatedAt", "customFields"}));
  // The third group starts with the version 4 and the fourth with the variant, one of 8, 9, a or
  // b.
  const std::regex uuid_v4("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  EXPECT_TRUE(std::regex_match(record["id"].get<std::string>(), uuid_v4)) << record["id"];
  // Whole bytes in lowercase hexadecimal. A stored id of another form could not be sent to the key
  // later, as a test below shows.
  EXPECT_TRUE(std::regex_match(record["credentialId"].get<std::string>(), std::regex("([0-9a-f]{2})+")));
  EXPECT_EQ(record["protocol"], "ctap2");
  EXPECT_EQ(record["rpId"], std::string(qvd::ledger_anchor_rp_id()));
  EXPECT_EQ(record["nickname"], "Desk key");
  EXPECT_EQ(record["colorTag"], "#3B82F6");
  EXPECT_EQ(record["memo"], "line 1\nline 2");
  EXPECT_EQ(record["tags"], Json::array({"office"}));
  EXPECT_EQ(record["productName"], "Soft Key 2.1 (MDS)");
  EXPECT_EQ(record["aaguid"], kSoftKeyAaguid);
  // The fraction may be missing or have three, six or nine digits, and UTC is written as +00:00,
  // not as Z.
  const std::regex utc_time(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(\.\d{3}|\.\d{6}|\.\d{9})?\+00:00)");
  EXPECT_TRUE(std::regex_match(record["registeredAt"].get<std::string>(), utc_time)) << record["registeredAt"];
  // The three stamps come from one reading of the clock; separate readings could differ and make a
  // new record look edited or reconnected.
  EXPECT_EQ(record["lastConnectedAt"], record["registeredAt"]);
  EXPECT_EQ(record["updatedAt"], record["registeredAt"]);
  EXPECT_EQ(record["customFields"].dump(), R"({"asset":"A-0","count":12.0,"site":"Tokyo"})");

  ASSERT_EQ(stored().size(), 1u);
  EXPECT_EQ(zo::ledger::to_json(stored()[0]), record);
  EXPECT_NE(log_text().find("[INFO][zevrin_ostrel_lib::app_log] Register key to ledger succeeded"), std::string::npos);
}

TEST_F(Registration, WithoutMetadataTheModelIsTheUsbProductName) {
  auto& key = plug(KeyConfig::ctap21().with_pin("1234"));
  EXPECT_EQ(register_with_pin(key)["productName"], "Soft Key CTAP 2.1");
}

// Custom values are checked before any contact with the key, so the user is not asked for a touch
// that would lead nowhere.
TEST_F(Registration, ARefusedCustomFieldStopsBeforeTheKeyIsAsked) {
  auto fields = asset_template();
  // Without its default the required field has nothing to fall back on, and leaving it out becomes
  // an error.
  fields.fields[0].default_value.reset();
  ASSERT_TRUE(zo::ledger::write_ledger_template(data_folder(), fields).ok());
  plug(KeyConfig::ctap21().with_pin("1234"));
  EXPECT_EQ(refusal("register_key", registration({{"pin", "1234"}, {"customFields", {{"count", 1}}}})),
            "TEMPLATE_INVALID: 「Asset」は必須の項目です。");
  // Asset is now given, so the check gets as far as count, which is not a number.
  EXPECT_EQ(
      refusal("register_key", registration({{"pin", "1234"}, {"customFields", {{"asset", "a"}, {"count", "x"}}}})),
      "TEMPLATE_INVALID: 「Count」には数値を入力してください。");
  // Not even the device info was read, in contrast to the policy refusals above.
  EXPECT_TRUE(requests().empty());
  EXPECT_FALSE(std::filesystem::exists(keys_file()));
  EXPECT_NE(log_text().find("[WARN][zevrin_ostrel_lib::app_log] Register key to ledger failed: TEMPLATE_INVALID: "),
            std::string::npos);
}

TEST_F(Registration, ATextPastItsLimitStopsBeforeTheKeyIsAsked) {
  plug(KeyConfig::ctap21().with_pin("1234"));
  // One character past the limit of 64.
  EXPECT_EQ(refusal("register_key", registration({{"pin", "1234"}, {"nickname", std::string(65, 'n')}})),
            "ニックネームは 64 文字までです。");
  EXPECT_TRUE(requests().empty());
  EXPECT_FALSE(std::filesystem::exists(keys_file()));
}

// Reading the ledger for the exclusion list may fail without stopping the registration; the same
// failure then ends it at the store, after the key was asked.
TEST_F(Registration, AnUnreadableLedgerIsSentNoAnchorsAndFailsTheStore) {
  auto& key = plug(KeyConfig::ctap21().with_pin("1234"));
  std::filesystem::create_directories(root_ / "data");
  // Valid JSON, but without the list of keys, which the loader refuses.
  zo::commands::testing::write_bytes(keys_file(), "{\"version\": 1}");
  key.touch();
  const std::string text = zo::ledger::load_key_store(data_folder()).error();
  EXPECT_TRUE(text.starts_with("keys.json のパースに失敗しました: ")) << text;
  EXPECT_EQ(refusal("register_key", registration({{"pin", "1234"}})), text);
  // The credential request did go out, so the error came from the later step and not from a check
  // in front of it.
  EXPECT_EQ(requests(), kAnchor);
}

// Three records that must stay out of the list: "abc" has an odd number of digits, "zz" is not
// hexadecimal, and 0102 is well formed but belongs to a U2F key. None of them may make the
// registration fail.
TEST_F(Registration, RecordsThatAreNotHexadecimalOrOfTheOtherKindAreNotSent) {
  auto& key = plug(KeyConfig::ctap21().with_pin("1234"));
  store({foreign_record("odd", "abc"), foreign_record("letters", "zz"), foreign_record("u2f", "0102", "u2f")});
  register_with_pin(key);
  const auto& make_credential = key.ctap_log().back();
  ASSERT_EQ(make_credential.command, 0x01);
  // With no usable id left, the list is omitted and not sent empty.
  EXPECT_EQ(make_credential.decoded()->find(5), nullptr) << "no exclusion list";
  // The three records that could not be sent stay in the ledger beside the new one.
  EXPECT_EQ(stored().size(), 4u);
}

// Ids of 48 bytes no software key made, as records keep them.
std::vector<RegisteredKeyRecord> foreign_records(int count, const std::string& protocol = "ctap2") {
  std::vector<RegisteredKeyRecord> records;
  for (int i = 1; i <= count; ++i) {
    // Each id is one digit repeated 96 times, that is 48 bytes. The remainder keeps the character
    // a digit, so ids repeat from the eleventh record on; the tests here use at most eight.
    records.push_back(
        foreign_record("foreign-" + std::to_string(i), std::string(96, static_cast<char>('0' + i % 10)), protocol));
  }
  return records;
}

// The key registered once after a ledger of `before` records, then registered again.
class AlreadyRegistered : public Registration {
 protected:
  // The new record is appended, so tests find it at the index equal to the number of records
  // stored before it.
  Json register_once(KeyConfig config, std::vector<RegisteredKeyRecord> before = {}) {
    auto& key = plug(std::move(config));
    store(before);
    key.touch();
    const Json result = answer("register_key", registration(pin_argument()));
    EXPECT_EQ(result["isAlreadyRegistered"], false);
    // Reading the requests also empties the list, so a test sees only those of the second
    // registration.
    requests();
    return result["record"];
  }

  // The second registration, with `touches` touches of the key; the answer.
  zo::pipeline::ReplyOutcome register_again(int touches) {
    // A request that needs a touch uses up one of these, so the count decides how far the command
    // gets with the key.
    for (int i = 0; i < touches; ++i) keys_.key(kPath)->touch();
    return invoke("register_key", registration(pin_argument()));
  }

  // Uses EXPECT because googletest's fatal assertions cannot stand in a function that returns a
  // value.
  Json registered_again(int touches) {
    const auto outcome = register_again(touches);
    EXPECT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.value["isAlreadyRegistered"], true);
    return outcome.value["record"];
  }

  // A U2F key has no PIN to verify, so none is sent for it.
  Json pin_argument() {
    return keys_.key(kPath)->config().has_capability(softkey::kCapCbor) ? Json{{"pin", "1234"}} : Json::object();
  }

  softkey::SoftHidBackend& backend() { return keys_; }
};

// The ledger holds two records but only one of kind ctap2. When the key reports an excluded
// credential, that record is the only one it can mean, so one touch is enough.
TEST_F(AlreadyRegistered, WithOneRecordOfItsKindTheKeyIsNotAskedAgain) {
  const Json first = register_once(KeyConfig::ctap21().with_pin("1234"), {foreign_record("u2f", "0102", "u2f")});
  const Json again = registered_again(1);
  EXPECT_EQ(requests(), kAnchor);
  EXPECT_EQ(again["id"], first["id"]);
  EXPECT_NE(again["lastConnectedAt"], first["lastConnectedAt"]);
  // Meeting the key again renews lastConnectedAt only; updatedAt is kept for edits of the user
  // data.
  EXPECT_EQ(again["updatedAt"], first["updatedAt"]);
  ASSERT_EQ(stored().size(), 2u);
  EXPECT_EQ(zo::ledger::to_json(stored()[1]), again);
  EXPECT_NE(log_text().find("[INFO][zevrin_ostrel_lib::commands] The key is already registered in the ledger"),
            std::string::npos);
}

// The refusal of an excluded credential does not say which id matched. With two ctap2 records the
// key has to be asked again, which costs a second touch.
TEST_F(AlreadyRegistered, WithTwoRecordsTheKeyTellsWhichIsItsOwn) {
  const Json first = register_once(KeyConfig::ctap21().with_pin("1234"), foreign_records(1));
  EXPECT_EQ(registered_again(2)["id"], first["id"]);
  EXPECT_EQ(requests(), (std::vector<std::string>{"getDeviceInfo", "registerKeyAnchor", "identifyKey"}));
}

// The one touch goes to the credential request, so the identification fails. Picking a record
// anyway could stamp the wrong one, so the command answers with an error and leaves the file as it
// was.
TEST_F(AlreadyRegistered, AKeyThatDoesNotTellWritesNothingAndFallsBackToNoRecord) {
  register_once(KeyConfig::ctap21().with_pin("1234"), foreign_records(1));
  const std::string before = zo::commands::testing::read_bytes(keys_file());
  const auto outcome = register_again(1);  // no touch is left for the identification
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, kAlreadyRegistered);
  EXPECT_EQ(requests(), (std::vector<std::string>{"getDeviceInfo", "registerKeyAnchor", "identifyKey"}));
  EXPECT_EQ(zo::commands::testing::read_bytes(keys_file()), before);
}

// Three U2F records are candidates, yet one touch is enough: the key is asked about its ids
// without the user's presence.
TEST_F(AlreadyRegistered, AU2fKeyIsAskedSilently) {
  const Json first = register_once(KeyConfig::u2f_only(), foreign_records(2, "u2f"));
  EXPECT_EQ(registered_again(1)["id"], first["id"]);
  EXPECT_EQ(requests(), (std::vector<std::string>{"getDeviceInfo", "registerKeyAnchorU2f", "identifyKeyU2fSilent"}));
}

// The key's own record is the ninth, well past the two ids the key says it takes in one list, and
// must be found both by a repeated registration and by the separate identification.
TEST_F(AlreadyRegistered, ALedgerLongerThanTheKeyTakesInOneListIsStillRecognised) {
  const Json first = register_once(listing_at_most(2, KeyConfig::ctap21().with_pin("1234")), foreign_records(8));
  EXPECT_EQ(registered_again(2)["id"], first["id"]);
  backend().key(kPath)->touch();
  EXPECT_EQ(answer("identify_connected_key", {{"pin", "1234"}})["id"], first["id"]);
  EXPECT_EQ(stored().size(), 9u);
}

// Such a key gives no sign that it read only part of the list: the ledger goes to it whole, in
// the one makeCredential every key gets.
TEST_F(AlreadyRegistered, AKeyIgnoringTheIdsPastItsListLimitGetsTheWholeLedgerInOneRequest) {
  // Eight foreign ids come first, so the key's own id is the ninth and lies beyond the two it
  // reads.
  KeyConfig config = listing_at_most(2, KeyConfig::ctap21().with_pin("1234"));
  config.ignores_ids_past_list_limit = true;
  register_once(std::move(config), foreign_records(8));
  // Marks where the log stood after the first registration, so the loop below counts only commands
  // of the second.
  const std::size_t before = backend().key(kPath)->ctap_log().size();
  // Only success is asserted, not that the key was recognised, because this key does not look at
  // its own id.
  EXPECT_TRUE(register_again(2).ok);
  std::vector<std::uint8_t> commands;
  std::size_t excluded = 0;
  const auto& log = backend().key(kPath)->ctap_log();
  for (std::size_t i = before; i < log.size(); ++i) {
    commands.push_back(log[i].command);
    if (log[i].command == 0x01) excluded = log[i].decoded()->find(5)->as_array()->size();
  }
  // Splitting the ledger over several requests would show up here as more than one command.
  EXPECT_EQ(std::count(commands.begin(), commands.end(), 0x01), 1);
  // The eight foreign records and the key's own.
  EXPECT_EQ(excluded, 9u);
}

// The command has already read the ledger when it asks the key. Writing back that earlier copy
// would undo the edit, so the record has to be taken afresh before the stamp is stored.
TEST_F(AlreadyRegistered, AnEditMadeWhileTheKeyIsAskedSurvives) {
  const Json first = register_once(KeyConfig::ctap21().with_pin("1234"), foreign_records(1));
  // The hook runs a complete edit command inside the pending registration, just before the
  // identification request.
  before_request("identifyKey", [&] {
    answer(
        "update_key_memo",
        {{"id", first["id"]}, {"nickname", "Renamed"}, {"colorTag", "#EF4444"}, {"memo", ""}, {"tags", Json::array()}});
  });
  const Json again = registered_again(2);
  // The answer too must show the edited record and not the one read at the start.
  EXPECT_EQ(again["nickname"], "Renamed");
  EXPECT_EQ(zo::ledger::to_json(stored()[1]), again);
  EXPECT_NE(again["lastConnectedAt"], first["lastConnectedAt"]);
}

// The key names its record correctly, but the record is gone by then. Storing the copy read
// earlier would undo the deletion, so the command refuses and writes nothing.
TEST_F(AlreadyRegistered, ARecordDeletedWhileTheKeyIsAskedIsNotBroughtBack) {
  const Json first = register_once(KeyConfig::ctap21().with_pin("1234"), foreign_records(1));
  before_request("identifyKey", [&] { EXPECT_EQ(answer("delete_registered_key", {{"id", first["id"]}}), true); });
  const auto outcome = register_again(2);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, kAlreadyRegistered);
  // Only the foreign record remains; neither the old record nor a new one was added.
  ASSERT_EQ(stored().size(), 1u);
  EXPECT_EQ(stored()[0].id, "foreign-1");
}

}  // namespace
}  // namespace pipeline_test
