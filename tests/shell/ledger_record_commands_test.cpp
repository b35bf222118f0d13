// get_registered_keys, update_key_memo and delete_registered_key over keys.json: the list in
// ledger order, an edit of one record's user data with its custom values checked against the
// template (archived and unknown values kept), and deletion, with the lines each logs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ledger/ledger_template.hpp"
#include "ledger_fixture.hpp"

namespace pipeline_test {
namespace {

using qvd::Json;
using zo::ledger::CustomFieldDef;
using zo::ledger::CustomFieldType;
using zo::ledger::CustomFieldValues;
using zo::ledger::LedgerTemplate;

// Both the answer to an edit of an unknown id and the tail of the warning logged for it, so the
// first test below checks the two against one text.
constexpr const char* kNotFound = "指定されたキーが見つかりません。";

// Leaves out customFields, so a test that wants them adds them itself. The spaces around the
// nickname and the line break in the memo are there to show whether the command stores these texts
// as given.
Json edit(const std::string& id) {
  return {{"id", id}, {"nickname", " New name "}, {"colorTag", "#EF4444"}, {"memo", "a\nb"}, {"tags", {"x", "y"}}};
}

// An active required text, an active optional number, an archived field.
LedgerTemplate fields_template() {
  // The optional number can be emptied without a refusal, the required text cannot, and the
  // archived field must keep what a record already holds. Version and order matter to no single
  // test, except that asset stands before count and is therefore checked first.
  return LedgerTemplate{
      .version = 2,
      .updated_at = std::nullopt,
      .fields = {CustomFieldDef{.id = "asset", .label = "Asset", .field_type = CustomFieldType::text, .required = true},
                 CustomFieldDef{.id = "count", .label = "Count", .field_type = CustomFieldType::number},
                 CustomFieldDef{.id = "gone", .label = "Gone", .field_type = CustomFieldType::text, .archived = true}}};
}

class RecordCommands : public LedgerCommandTest {
 protected:
  // Keeps the matching lines in log order, so comparing with a vector checks both their text and
  // how often they were logged, whatever other lines the test caused.
  std::vector<std::string> lines_of(std::string_view target) const {
    std::vector<std::string> found;
    for (const std::string& line : lines()) {
      if (line.find(target) != std::string::npos) found.push_back(line);
    }
    return found;
  }
};

// A missing file is read as an empty ledger. Deleting an unknown id answers false and is no error,
// while editing one is refused; neither may create the file as a side effect.
TEST_F(RecordCommands, WithoutAFileTheLedgerIsEmptyAndNoFileIsMade) {
  EXPECT_EQ(answer("get_registered_keys"), Json::array());
  EXPECT_EQ(answer("delete_registered_key", {{"id", "a"}}), false);
  EXPECT_EQ(refusal("update_key_memo", edit("a")), kNotFound);
  EXPECT_FALSE(std::filesystem::exists(keys_file()));
  // The whole log is compared: the list adds no line, and the deletion that found nothing is still
  // logged as succeeded.
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "[INFO][zevrin_ostrel_lib::app_log] Delete key from ledger succeeded",
                         std::string("[WARN][zevrin_ostrel_lib::app_log] Update key details failed: ") + kNotFound}));
}

// Each limit is crossed with all other arguments valid, so the message can only come from the text
// under test.
TEST_F(RecordCommands, AnEditWithATextPastItsLimitChangesNothing) {
  store({foreign_record("a", "01")});
  // The raw bytes are kept, not the parsed records, so that even a rewrite of equal content in
  // another layout would be noticed.
  const std::string before = zo::commands::testing::read_bytes(keys_file());
  Json over = edit("a");
  // One character past the limit of 500.
  over["memo"] = std::string(501, 'm');
  EXPECT_EQ(refusal("update_key_memo", over), "メモは 500 文字までです。");
  // Starts again from valid arguments; with the long memo left in, the refusal would not show that
  // the tags were checked.
  over = edit("a");
  // Two tags of 50 letters, 100 together, are already refused.
  over["tags"] = Json::array({std::string(50, 'a'), std::string(50, 'b')});
  EXPECT_EQ(refusal("update_key_memo", over), "タグは合わせて 100 文字までです。");
  EXPECT_EQ(zo::commands::testing::read_bytes(keys_file()), before);
}

// The ids are stored as c, b, a and the credentials as 03, 02, 01, so a command that sorted either
// upwards would fail here.
TEST_F(RecordCommands, TheListIsTheLedgerInItsOrder) {
  auto second = foreign_record("b", "02");
  // A single fractional digit has to come back as it was stored; parsing the time and formatting
  // it anew could change the text.
  second.updated_at = "2026-02-02T00:00:00.5+00:00";
  // Inserted as z, a and expected as a, z: custom values are listed by name, not in the order they
  // were set. The whole number must also stay 1 and not become 1.0.
  second.custom_fields = {{"z", 1}, {"a", 2.5}};
  store({foreign_record("c", "03"), second, foreign_record("a", "01")});
  const Json list = answer("get_registered_keys");
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0]["id"], "c");
  EXPECT_EQ(list[2]["id"], "a");
  // Comparing the dumped text fixes the names, order and number forms of the members, which the
  // frontend of these commands receives as JSON.
  EXPECT_EQ(list[1].dump(),
            R"({"id":"b","credentialId":"02","protocol":"ctap2","rpId":"ledger.example","nickname":"foreign b",)"
            R"("colorTag":"#64748B","memo":"","tags":[],"productName":"Other Key","aaguid":"",)"
            R"("registeredAt":"2026-01-01T00:00:00+00:00","lastConnectedAt":"2026-01-01T00:00:00+00:00",)"
            R"("updatedAt":"2026-02-02T00:00:00.5+00:00","customFields":{"a":2.5,"z":1}})");
  // A successful read is not logged; only a failing one leaves a line, as the last test shows.
  EXPECT_TRUE(lines().empty());
}

// The edited record sits between two others, so a change of position or of a neighbour would show.
// The same edit is sent twice to show that a call which changes no user data still renews
// updatedAt.
TEST_F(RecordCommands, AnEditChangesTheUserDataInPlaceAndStampsEveryCall) {
  auto record = foreign_record("b", "02");
  record.custom_fields = {{"asset", "A-1"}};
  store({foreign_record("a", "01"), record, foreign_record("c", "03")});
  const Json first = answer("update_key_memo", edit("b"));
  const Json second = answer("update_key_memo", edit("b"));

  // The surrounding spaces survive here, unlike those in custom text values, which are trimmed.
  EXPECT_EQ(first["nickname"], " New name ");
  EXPECT_EQ(first["colorTag"], "#EF4444");
  EXPECT_EQ(first["memo"], "a\nb");
  EXPECT_EQ(first["tags"], (Json{"x", "y"}));
  // No customFields were sent, so the stored value stays.
  EXPECT_EQ(first["customFields"], (Json{{"asset", "A-1"}}));
  EXPECT_NE(first["updatedAt"], second["updatedAt"]);
  // An edit must not touch what identifies the key or records its history. These members are
  // compared with the record as it was before the first call.
  for (const char* kept :
       {"credentialId", "protocol", "rpId", "productName", "aaguid", "registeredAt", "lastConnectedAt"}) {
    EXPECT_EQ(first[kept], zo::ledger::to_json(record)[kept]) << kept;
  }
  const auto records = stored();
  ASSERT_EQ(records.size(), 3u);
  // The answer is the record as written, including the newer of the two stamps.
  EXPECT_EQ(zo::ledger::to_json(records[1]), second);
  EXPECT_EQ(records[0], foreign_record("a", "01"));
  EXPECT_EQ(lines_of("Update key details"),
            std::vector<std::string>(2, "[INFO][zevrin_ostrel_lib::app_log] Update key details succeeded"));
}

// One row of the edit test. A non-empty error selects the refusal path, and expected is then not
// read; otherwise expected must hold the full set of values left in the record.
struct CustomFieldEdit {
  const char* name;
  std::optional<LedgerTemplate> ledger_template;  // none: no template file
  CustomFieldValues stored;
  Json submitted;     // the customFields argument; absent when null
  Json expected;      // the stored values afterwards, or
  std::string error;  // the refusal
};

// googletest finds this overload by argument-dependent lookup and prints the row's name in its
// messages instead of the bytes of the struct.
void PrintTo(const CustomFieldEdit& c, std::ostream* out) { *out << c.name; }

// The fixture already derives from the googletest base, so only the parameter interface is added;
// TestWithParam would bring in that base a second time.
class CustomFieldEdits : public RecordCommands, public ::testing::WithParamInterface<CustomFieldEdit> {};

// Writes the template if the row has one, stores one record, sends the edit and then checks either
// the refusal or the values that remain.
TEST_P(CustomFieldEdits, ValidateAgainstTheTemplate) {
  const CustomFieldEdit& c = GetParam();
  if (c.ledger_template) {
    ASSERT_TRUE(zo::ledger::write_ledger_template(data_folder(), *c.ledger_template).ok());
  }
  auto record = foreign_record("b", "02");
  record.custom_fields = c.stored;
  store({record});
  Json args = edit("b");
  // With null the member is left out altogether, which is the case of a caller that does not send
  // custom values.
  if (!c.submitted.is_null()) args["customFields"] = c.submitted;
  const auto outcome = invoke("update_key_memo", args);
  if (!c.error.empty()) {
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, c.error);
    // The whole record is compared: a refused custom value also discards the valid nickname, memo
    // and tags of the same call and leaves updatedAt alone.
    EXPECT_EQ(stored()[0], record);
    return;
  }
  ASSERT_TRUE(outcome.ok) << outcome.error;
  // Compared as text because Json treats 3 and 3.0 as equal, while the stored form of a number
  // matters here.
  EXPECT_EQ(Json(stored()[0].custom_fields).dump(), c.expected.dump());
}

// Covers the kinds of stored value: two of active fields, one of the archived field and one that
// no field of the template describes.
const CustomFieldValues kStored = {{"asset", "A-1"}, {"count", 3.0}, {"gone", "old"}, {"unknown", true}};

// Submitted values replace the active fields as a set: " A-2 " is trimmed, " 12 " becomes 12.0,
// and an empty count is removed. Values sent for archived or unknown ids are ignored and the
// stored ones stay. An empty object still counts as given, so asset is missing although the record
// holds A-1. Fields are checked in template order, so asset 7 is reported before count "many".
// Without a template nothing submitted is taken over, not even a new name.
INSTANTIATE_TEST_SUITE_P(
    Cases, CustomFieldEdits,
    ::testing::Values(CustomFieldEdit{"NotGivenKeepsTheValues", fields_template(), kStored, nullptr,
                                      R"({"asset":"A-1","count":3.0,"gone":"old","unknown":true})"_json, ""},
                      CustomFieldEdit{
                          "GivenReplacesTheActiveOnes",
                          fields_template(),
                          kStored,
                          {{"asset", " A-2 "}, {"count", " 12 "}, {"gone", "new"}, {"unknown", false}, {"other", 1}},
                          R"({"asset":"A-2","count":12.0,"gone":"old","unknown":true})"_json,
                          ""},
                      CustomFieldEdit{"AnEmptyOptionalValueDropsIt",
                                      fields_template(),
                                      kStored,
                                      {{"asset", "A-1"}, {"count", ""}},
                                      R"({"asset":"A-1","gone":"old","unknown":true})"_json,
                                      ""},
                      CustomFieldEdit{"AnEmptyObjectFailsOnTheRequiredField", fields_template(), kStored,
                                      Json::object(), nullptr, "TEMPLATE_INVALID: 「Asset」は必須の項目です。"},
                      CustomFieldEdit{"TheFirstFailingFieldDecides",
                                      fields_template(),
                                      kStored,
                                      {{"asset", 7}, {"count", "many"}},
                                      nullptr,
                                      "TEMPLATE_INVALID: 「Asset」には文字列を入力してください。"},
                      CustomFieldEdit{"AValueOfTheWrongForm",
                                      fields_template(),
                                      kStored,
                                      {{"asset", "A"}, {"count", "many"}},
                                      nullptr,
                                      "TEMPLATE_INVALID: 「Count」には数値を入力してください。"},
                      CustomFieldEdit{"WithoutATemplateEveryValueIsKept",
                                      std::nullopt,
                                      kStored,
                                      {{"asset", "A-9"}, {"new", 1}},
                                      R"({"asset":"A-1","count":3.0,"gone":"old","unknown":true})"_json,
                                      ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A broken template must not block edits of nickname, memo or tags; it matters only once custom
// values have to be checked.
TEST_F(RecordCommands, AnUnreadableTemplateIsTheAnswerOnlyWhenValuesAreGiven) {
  store({foreign_record("b", "02")});
  zo::commands::testing::write_bytes(root_ / "data" / "ledger_template.json", "{");
  // The expected text comes from the loader itself, so the test fixes only the leading words and
  // not the parser's own detail.
  const std::string text = zo::ledger::load_ledger_template(data_folder()).error();
  EXPECT_TRUE(text.starts_with("台帳テンプレートの解析に失敗しました: ")) << text;
  Json args = edit("b");
  EXPECT_TRUE(invoke("update_key_memo", args).ok);
  // Even an empty object asks for the check and therefore brings up the template's error.
  args["customFields"] = Json::object();
  EXPECT_EQ(refusal("update_key_memo", args), text);
}

// Ids are not assumed to be unique. An edit stops at the first match, while a deletion removes
// each match in one call, so the second deletion finds nothing and answers false.
TEST_F(RecordCommands, OfTwoRecordsWithOneIdTheFirstIsEditedAndBothAreDeleted) {
  store({foreign_record("twin", "01"), foreign_record("other", "02"), foreign_record("twin", "03")});
  answer("update_key_memo", edit("twin"));
  auto records = stored();
  EXPECT_EQ(records[0].nickname, " New name ");
  EXPECT_EQ(records[2], foreign_record("twin", "03"));

  EXPECT_EQ(answer("delete_registered_key", {{"id", "twin"}}), true);
  EXPECT_EQ(answer("delete_registered_key", {{"id", "twin"}}), false);
  records = stored();
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].id, "other");
  // Both deletions log success, the one that removed two records and the one that removed none.
  EXPECT_EQ(lines_of("Delete key from ledger"),
            std::vector<std::string>(2, "[INFO][zevrin_ostrel_lib::app_log] Delete key from ledger succeeded"));
}

// An unreadable file must not be taken for an empty ledger, since saving after that would wipe the
// records. The three commands pass on the loader's text unchanged and leave the bytes alone.
TEST_F(RecordCommands, AnUnreadableLedgerFailsEveryCommandAndIsNotRewritten) {
  std::filesystem::create_directories(root_ / "data");
  // Well-formed JSON whose record cannot be read: it lacks members and has null for its custom
  // values.
  const std::string damaged = R"({"version": 1, "keys": [{"id": "a", "customFields": null}]})";
  zo::commands::testing::write_bytes(keys_file(), damaged);
  const std::string text = zo::ledger::load_key_store(data_folder()).error();
  EXPECT_TRUE(text.starts_with("keys.json のパースに失敗しました: ")) << text;
  EXPECT_EQ(refusal("get_registered_keys"), text);
  EXPECT_EQ(refusal("update_key_memo", edit("a")), text);
  EXPECT_EQ(refusal("delete_registered_key", {{"id", "a"}}), text);
  EXPECT_EQ(zo::commands::testing::read_bytes(keys_file()), damaged);
  EXPECT_EQ(lines(),
            (std::vector<std::string>{"[WARN][zevrin_ostrel_lib::app_log] Load key ledger failed: " + text,
                                      "[WARN][zevrin_ostrel_lib::app_log] Update key details failed: " + text,
                                      "[WARN][zevrin_ostrel_lib::app_log] Delete key from ledger failed: " + text}));
}

}  // namespace
}  // namespace pipeline_test
