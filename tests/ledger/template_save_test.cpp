// The template a save stores, case by case: fields cleaned and checked in order, the first
// failure's message, stored fields left out appended as archived, the version raised.

#include "ledger/template_save.hpp"

#include <gtest/gtest.h>

#include "ledger/ledger_template_json.hpp"

namespace zo::ledger {
namespace {

// Checks next_ledger_template, which turns the stored template, the requested fields and a time
// stamp into the template to store, or into an error. Most tests are SaveCase rows: from_fields
// reads both JSON texts, and describe flattens the result to one text, so successes and refusals
// are compared alike. saved writes the JSON expected for a field. from_fields gives stored
// templates version 7 and describe expects 8, so those two numbers must change together. The
// limits and the version have tests of their own at the end.
constexpr const char* kStamp = "2026-10-13T05:06:07.123456700+00:00";

// A template from the JSON of its fields, as the editor sends it.
LedgerTemplate from_fields(const std::string& fields, std::uint32_t version = 7) {
  // Goes through the ledger's own reader, so members a case leaves out get the reader's defaults
  // before the save sees them.
  auto read = read_ledger_template_value(qvd::Json{{"version", version}, {"fields", qvd::Json::parse(fields)}});
  // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to return
  // one. The next line therefore falls back to an empty template when the read failed.
  EXPECT_TRUE(read.ok()) << read.error();
  return read.ok() ? *read : LedgerTemplate();
}

// `count` fields "<prefix>0", "<prefix>1", … of the kind text, labelled as their ids.
std::string numbered_fields(int count, const std::string& prefix, bool archived = false) {
  qvd::Json fields = qvd::Json::array();
  for (int index = 0; index < count; ++index) {
    const std::string id = prefix + std::to_string(index);
    // The label repeats the id, which keeps labels distinct, so a test of the field count cannot
    // trip over the duplicate-label rule first.
    fields.push_back({{"id", id}, {"label", id}, {"fieldType", "text"}, {"archived", archived}});
  }
  // Returned as text because from_fields takes text; a caller that wants to add fields parses it
  // again.
  return fields.dump();
}

std::string options_field(const qvd::Json& options) {
  // A single select field with id "s" and label "L", the names that the expected texts and
  // messages of the option cases use.
  return qvd::Json::array({{{"id", "s"}, {"label", "L"}, {"fieldType", "select"}, {"options", options}}}).dump();
}

// `count` options of which `distinct` differ: "o0", "o1", …, "o0", …
qvd::Json options(int count, int distinct) {
  qvd::Json list = qvd::Json::array();
  // options(150, 100) gives o0 to o99 and then o0 to o49 again. distinct must not be 0, since it
  // is the divisor.
  for (int index = 0; index < count; ++index) list.push_back("o" + std::to_string(index % distinct));
  return list;
}

struct SaveCase {
  // Becomes part of the test's name, so it must be unique within its suite and hold letters,
  // digits or underscores.
  const char* name;
  std::string stored;   // fields
  std::string request;  // fields
  std::string outcome;  // the stored fields' compact JSON, or the error text
};

std::string describe(const qvd::Result<LedgerTemplate>& saved) {
  // A refusal is returned as its bare message, which the case lists as its outcome.
  if (!saved) return saved.error();
  // Version and time are checked here and not in the outcome, so the rows need to spell out just
  // the fields.
  EXPECT_EQ(saved->version, 8u);
  EXPECT_EQ(saved->updated_at, kStamp);
  // A compact dump compared as text, so the order of the members and the spelling of numbers (1.0,
  // not 1) count as well.
  return to_json(*saved).at("fields").dump();
}

class TemplateSave : public ::testing::TestWithParam<SaveCase> {};

TEST_P(TemplateSave, StoresTheCleanedFieldsOrRefusesTheFirstFault) {
  // The request carries version 2 while the stored template has 7; the 8 expected by describe
  // shows which of them is raised.
  const LedgerTemplate request = from_fields(GetParam().request, 2);
  EXPECT_EQ(describe(next_ledger_template(from_fields(GetParam().stored), request.fields, kStamp)), GetParam().outcome);
}

// The members a saved field writes after its kind, when it has no other setting.
std::string saved(const std::string& id, const std::string& label, const std::string& type, bool archived = false,
                  const std::string& settings = R"("required":false,"defaultValue":null,"options":[],"min":null,)"
                                                R"("max":null,"maxLength":null)") {
  // Id, label and type are pasted in without JSON escaping, so they must not contain quotes or
  // backslashes. The settings text replaces the whole middle part and has to name its members in
  // the order they are written.
  return R"({"id":")" + id + R"(","label":")" + label + R"(","fieldType":")" + type + R"(",)" + settings +
         R"(,"archived":)" + (archived ? "true" : "false") + "}";
}

const std::string kNone = "[]";
// Field b carries a bound so that the archiving cases can show a left-out field keeping its
// settings: 1 comes back as 1.0, not as null.
const std::string kStoredAB =
    R"([{"id":"a","label":"A","fieldType":"text"},{"id":"b","label":"B","fieldType":"number","min":1}])";

// A field is checked completely before the next one: a blank label in the first wins over a blank
// id in the second. Within a field the id comes first, so a repeated id hides a blank label. Ids
// are compared as sent, so " a " and "a" differ. Labels are compared trimmed and lower-cased, and
// the message quotes the later one: "Dept" then " dept" names 「dept」. Straße and STRASSE
// lower-case to different texts and both pass. Archived fields skip the label comparison but not
// the one of kinds.
INSTANTIATE_TEST_SUITE_P(
    Fields, TemplateSave,
    ::testing::Values(
        SaveCase{
            "NoFieldsArchivesEveryStoredField", kStoredAB, kNone,
            "[" + saved("a", "A", "text", true) + "," +
                saved("b", "B", "number", true,
                      R"("required":false,"defaultValue":null,"options":[],"min":1.0,"max":null,"maxLength":null)") +
                "]"},
        SaveCase{
            "LeftOutFieldsFollowInStoredOrder", kStoredAB, R"([{"id":"n","label":"N","fieldType":"date"}])",
            "[" + saved("n", "N", "date") + "," + saved("a", "A", "text", true) + "," +
                saved("b", "B", "number", true,
                      R"("required":false,"defaultValue":null,"options":[],"min":1.0,"max":null,"maxLength":null)") +
                "]"},
        SaveCase{"AnArchivedFieldIsRestored", R"([{"id":"a","label":"A","fieldType":"text","archived":true}])",
                 R"([{"id":"a","label":"A","fieldType":"text"}])", "[" + saved("a", "A", "text") + "]"},
        SaveCase{"LabelTrimmed", kNone, R"([{"id":"a","label":" \u3000Dept\t","fieldType":"checkbox"}])",
                 "[" + saved("a", "Dept", "checkbox") + "]"},
        SaveCase{"IdWithBlanksKeptAsSent", kNone,
                 R"([{"id":" a ","label":"One","fieldType":"text"},{"id":"a","label":"Two","fieldType":"text"}])",
                 "[" + saved(" a ", "One", "text") + "," + saved("a", "Two", "text") + "]"},
        SaveCase{"IdBlank", kNone, R"([{"id":" \u3000","label":"L","fieldType":"text"}])",
                 "TEMPLATE_INVALID: 項目 ID がありません。"},
        SaveCase{"IdRepeatedBeforeLabelChecks", kNone,
                 R"([{"id":"a","label":"L","fieldType":"text"},{"id":"a","label":"","fieldType":"text"}])",
                 "TEMPLATE_INVALID: 項目 ID が重複しています。"},
        SaveCase{"LabelBlank", kNone, R"([{"id":"a","label":" \u3000 ","fieldType":"text"}])",
                 "TEMPLATE_INVALID: 項目名を入力してください。"},
        SaveCase{"Label64CharactersOutsideThePlane", kNone,
                 R"([{"id":"a","label":"🔑)" + std::string(63, 'x') + R"(","fieldType":"text"}])",
                 "[" + saved("a", "🔑" + std::string(63, 'x'), "text") + "]"},
        SaveCase{"Label65Characters", kNone,
                 R"([{"id":"a","label":")" + std::string(65, 'x') + R"(","fieldType":"text"}])",
                 "TEMPLATE_INVALID: 項目名は 64 文字までです。"},
        SaveCase{"LabelsEqualOnceLowerCased", kNone,
                 R"([{"id":"a","label":"Dept","fieldType":"text"},{"id":"b","label":" dept","fieldType":"text"}])",
                 "TEMPLATE_INVALID: 項目名「dept」が重複しています。"},
        SaveCase{"LabelsBeyondAscii", kNone,
                 R"([{"id":"a","label":"ÄRA","fieldType":"text"},{"id":"b","label":"ära","fieldType":"text"}])",
                 "TEMPLATE_INVALID: 項目名「ära」が重複しています。"},
        SaveCase{"LowerCasingIsNoSpellingCheck", kNone,
                 R"([{"id":"a","label":"Straße","fieldType":"text"},{"id":"b","label":"STRASSE","fieldType":"text"}])",
                 "[" + saved("a", "Straße", "text") + "," + saved("b", "STRASSE", "text") + "]"},
        SaveCase{"ArchivedFieldMayShareALabel", kNone,
                 R"([{"id":"a","label":"Dept","fieldType":"text"},
                     {"id":"b","label":"DEPT","fieldType":"text","archived":true}])",
                 "[" + saved("a", "Dept", "text") + "," + saved("b", "DEPT", "text", true) + "]"},
        SaveCase{"KindChanged", kStoredAB, R"([{"id":"b","label":"B","fieldType":"text"}])",
                 "TEMPLATE_INVALID: 項目「B」の種類は変更できません。"},
        SaveCase{"KindOfAnArchivedFieldChanged", R"([{"id":"a","label":"A","fieldType":"text","archived":true}])",
                 R"([{"id":"a","label":"A","fieldType":"multilineText","archived":true}])",
                 "TEMPLATE_INVALID: 項目「A」の種類は変更できません。"},
        SaveCase{"FirstFaultyFieldDecides", kNone,
                 R"([{"id":"a","label":"","fieldType":"text"},{"id":" ","label":"L","fieldType":"text"}])",
                 "TEMPLATE_INVALID: 項目名を入力してください。"}),
    [](const auto& info) { return std::string(info.param.name); });

const std::string kSelectSettings = R"("required":false,"defaultValue":null,"options":["A"],"min":null,"max":null,)"
                                    R"("maxLength":null)";

// The check for at least one option runs on the cleaned list, so two blank options count as none.
// On a kind other than select, options are dropped without an error.
INSTANTIATE_TEST_SUITE_P(Options, TemplateSave,
                         ::testing::Values(SaveCase{"Cleaned", kNone, options_field({" ", " A\u3000", "A", ""}),
                                                    "[" + saved("s", "L", "select", false, kSelectSettings) + "]"},
                                           SaveCase{"NoneLeft", kNone, options_field({" ", ""}),
                                                    "TEMPLATE_INVALID: 項目「L」の選択肢を 1 つ以上入力してください。"},
                                           SaveCase{"DroppedFromOtherKinds", kNone,
                                                    R"([{"id":"a","label":"A","fieldType":"text","options":["x"]}])",
                                                    "[" + saved("a", "A", "text") + "]"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Settings foreign to a kind are dropped before the range checks: a maxLength of 2001 is refused
// on a multilineText but disappears from a date. Text fields lose min and max, and numbers lose
// maxLength. The length limit includes both ends, so 2000 passes while 0 and 2001 fail. A minimum
// is compared with a maximum when both are there; one alone is kept.
INSTANTIATE_TEST_SUITE_P(
    KindSettings, TemplateSave,
    ::testing::Values(
        SaveCase{"MaxLengthDroppedFromANumber", kNone, R"([{"id":"a","label":"A","fieldType":"number","maxLength":5}])",
                 "[" + saved("a", "A", "number") + "]"},
        SaveCase{
            "BoundsDroppedFromAText", kNone,
            R"([{"id":"a","label":"A","fieldType":"text","min":1,"max":2,"maxLength":2000}])",
            "[" +
                saved("a", "A", "text", false,
                      R"("required":false,"defaultValue":null,"options":[],"min":null,"max":null,"maxLength":2000)") +
                "]"},
        SaveCase{"MaxLengthZero", kNone, R"([{"id":"a","label":"A","fieldType":"text","maxLength":0}])",
                 "TEMPLATE_INVALID: 項目「A」の最大文字数は 1〜2000 の範囲で指定してください。"},
        SaveCase{"MaxLength2001", kNone, R"([{"id":"a","label":"A","fieldType":"multilineText","maxLength":2001}])",
                 "TEMPLATE_INVALID: 項目「A」の最大文字数は 1〜2000 の範囲で指定してください。"},
        SaveCase{"MaxLengthDroppedFromADate", kNone, R"([{"id":"a","label":"A","fieldType":"date","maxLength":2001}])",
                 "[" + saved("a", "A", "date") + "]"},
        SaveCase{"MinAboveMax", kNone, R"([{"id":"a","label":"A","fieldType":"number","min":10,"max":5}])",
                 "TEMPLATE_INVALID: 項目「A」の最小値が最大値より大きくなっています。"},
        SaveCase{
            "MinWithoutMax", kNone, R"([{"id":"a","label":"A","fieldType":"number","min":5}])",
            "[" +
                saved("a", "A", "number", false,
                      R"("required":false,"defaultValue":null,"options":[],"min":5.0,"max":null,"maxLength":null)") +
                "]"}),
    [](const auto& info) { return std::string(info.param.name); });

// A default is checked against the field as cleaned. The options " A " become "A", so the default
// " A ", which is not trimmed for a select, no longer matches and is refused. A number may arrive
// as text: "11" is read as 11 and then fails the range 1 to 10. A text default is trimmed and its
// line break turned into a space, so " x\ny " becomes "x y", and one that is blank becomes null.
INSTANTIATE_TEST_SUITE_P(
    Defaults, TemplateSave,
    ::testing::Values(
        SaveCase{"BlankTextDropped", kNone, R"([{"id":"a","label":"A","fieldType":"text","defaultValue":"  "}])",
                 "[" + saved("a", "A", "text") + "]"},
        SaveCase{
            "NumberStoredAsDouble", kNone,
            R"([{"id":"a","label":"A","fieldType":"number","defaultValue":5,"required":true}])",
            "[" +
                saved("a", "A", "number", false,
                      R"("required":true,"defaultValue":5.0,"options":[],"min":null,"max":null,"maxLength":null)") +
                "]"},
        SaveCase{"OutsideTheBounds", kNone,
                 R"([{"id":"a","label":"A","fieldType":"number","defaultValue":"11","min":1,"max":10}])",
                 "TEMPLATE_INVALID: 「A」は 1 〜 10 の範囲で入力してください。"},
        SaveCase{"NotACleanedOption", kNone,
                 R"([{"id":"s","label":"L","fieldType":"select","options":[" A "],"defaultValue":" A "}])",
                 "TEMPLATE_INVALID: 「L」には選択肢の中の値を入力してください。"},
        SaveCase{"CheckedAgainstTheTrimmedLabel", kNone,
                 R"([{"id":"a","label":" A ","fieldType":"checkbox","defaultValue":"yes"}])",
                 "TEMPLATE_INVALID: 「A」にははい・いいえを入力してください。"},
        SaveCase{
            "TextTrimmed", kNone, R"([{"id":"a","label":"A","fieldType":"text","defaultValue":" x\ny "}])",
            "[" +
                saved("a", "A", "text", false,
                      R"("required":false,"defaultValue":"x y","options":[],"min":null,"max":null,"maxLength":null)") +
                "]"}),
    [](const auto& info) { return std::string(info.param.name); });

// The limit counts the active fields of the request: archived fields accumulate through saves
// and merges, and the editor sends them back.
TEST(TemplateSaveLimits, FiftyActiveFieldsPassWhateverIsArchived) {
  qvd::Json fields = qvd::Json::parse(numbered_fields(50, "f"));
  // These 20 arrive already archived in the request, in addition to the 50 active ones.
  for (const qvd::Json& archived : qvd::Json::parse(numbered_fields(20, "gone", true))) fields.push_back(archived);
  auto saved = next_ledger_template(from_fields(numbered_fields(3, "old")), from_fields(fields.dump()).fields, kStamp);
  ASSERT_TRUE(saved.ok()) << saved.error();
  // 50 active and 20 archived fields from the request, plus the 3 stored "old" fields it leaves
  // out, which are appended as archived.
  EXPECT_EQ(saved->fields.size(), 73u);

  // The fifty-first active field. The request now has 71 entries, but it is the active ones that
  // pass the limit of 50.
  fields.push_back({{"id", "one-more"}, {"label", "one more"}, {"fieldType", "text"}});
  EXPECT_EQ(next_ledger_template(LedgerTemplate(), from_fields(fields.dump()).fields, kStamp).error(),
            "TEMPLATE_INVALID: 追加項目は 50 個までです。");
}

TEST(TemplateSaveLimits, HundredOptionsCountOnceCleaned) {
  // One hundred distinct options and one more that equals "o0" once trimmed: 101 sent, 100 after
  // cleaning.
  qvd::Json trimmed_to_hundred = options(100, 100);
  trimmed_to_hundred.push_back(" o0\u3000");
  for (const qvd::Json& passing : {options(150, 100), trimmed_to_hundred}) {
    auto saved = next_ledger_template(LedgerTemplate(), from_fields(options_field(passing)).fields, kStamp);
    ASSERT_TRUE(saved.ok()) << saved.error();
    // Repeats fall away in favour of their first occurrence, so both lists end as o0 to o99 in
    // that order.
    EXPECT_EQ(saved->fields.at(0).options, options(100, 100).get<std::vector<std::string>>());
  }
  // With 101 options that all differ, cleaning removes none and the limit is passed by one.
  EXPECT_EQ(
      next_ledger_template(LedgerTemplate(), from_fields(options_field(options(101, 101))).fields, kStamp).error(),
      "TEMPLATE_INVALID: 選択肢は 100 個までです。");
}

TEST(TemplateSaveVersion, RisesFromTheStoredVersionWhateverTheRequestSays) {
  // The request's version 3 never reaches the function, which is given just its fields; 41 rises
  // to 42.
  const LedgerTemplate stored = from_fields(kNone, 41);
  const LedgerTemplate request = from_fields(kNone, 3);
  EXPECT_EQ(next_ledger_template(stored, request.fields, kStamp)->version, 42u);
  // The version is an unsigned 32-bit number, so raising its largest value, 4294967295, gives 0
  // and not an error.
  EXPECT_EQ(next_ledger_template(from_fields(kNone, 4294967295u), request.fields, kStamp)->version, 0u);
}

}  // namespace
}  // namespace zo::ledger
