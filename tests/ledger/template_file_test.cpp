// ledger_template.json as the ledger writes and reads it: the exact bytes (every member, absent
// ones as null, bounds as doubles), the defaults of members left out, and a stored template that
// breaks the save's rules loading unchanged.

#include <gtest/gtest.h>

#include "ledger/ledger_files.hpp"
#include "ledger/ledger_template_json.hpp"
#include "ledger_folder.hpp"

namespace zo::ledger {
namespace {

using testing::LedgerFolder;
using testing::read_bytes;
using testing::write_bytes;

// Checks the template file in both directions, through write_ledger_template and
// load_ledger_template on a LedgerFolder. golden_template and kGoldenFile are the same template as
// a value and as bytes, so a change to one needs the matching change in the other. The remaining
// tests start from a missing file, a sparse one written by hand and one that no save would accept,
// and compare what loads with a LedgerTemplate.
LedgerTemplate golden_template() {
  return LedgerTemplate{
      .version = 4294967295u,
      .updated_at = "2026-10-13T05:06:07.123456700+00:00",
      .fields = {
          CustomFieldDef{.id = "6f1c",
                         .label = "部署 \"本社\"",
                         .field_type = CustomFieldType::select,
                         .required = true,
                         .default_value = "総務\\経理",
                         .options = {"総務\\経理", "営業\t2"}},
          CustomFieldDef{.id = "a2",
                         .label = "台数",
                         .field_type = CustomFieldType::number,
                         .default_value = 12.0,
                         .min = 5,
                         .max = 1e16},
          CustomFieldDef{.id = "b3",
                         .label = "係数",
                         .field_type = CustomFieldType::number,
                         .default_value = 12345678901234567,
                         .min = 2.5e-7,
                         .archived = true},
          CustomFieldDef{
              .id = "c4", .label = "メモ", .field_type = CustomFieldType::multiline_text, .max_length = 2000},
      }};
}

// In this raw string the backslashes belong to the file: the tab and the quotes of golden_template
// appear escaped, while the Japanese text stays as UTF-8. The bounds are doubles, so 5 becomes
// 5.0, but a default keeps its own JSON type: 12.0 stays a double and 12345678901234567 an
// integer. The file ends at the closing brace, without a newline.
const std::string kGoldenFile = R"({
  "version": 4294967295,
  "updatedAt": "2026-10-13T05:06:07.123456700+00:00",
  "fields": [
    {
      "id": "6f1c",
      "label": "部署 \"本社\"",
      "fieldType": "select",
      "required": true,
      "defaultValue": "総務\\経理",
      "options": [
        "総務\\経理",
        "営業\t2"
      ],
      "min": null,
      "max": null,
      "maxLength": null,
      "archived": false
    },
    {
      "id": "a2",
      "label": "台数",
      "fieldType": "number",
      "required": false,
      "defaultValue": 12.0,
      "options": [],
      "min": 5.0,
      "max": 1e16,
      "maxLength": null,
      "archived": false
    },
    {
      "id": "b3",
      "label": "係数",
      "fieldType": "number",
      "required": false,
      "defaultValue": 12345678901234567,
      "options": [],
      "min": 2.5e-7,
      "max": null,
      "maxLength": null,
      "archived": true
    },
    {
      "id": "c4",
      "label": "メモ",
      "fieldType": "multilineText",
      "required": false,
      "defaultValue": null,
      "options": [],
      "min": null,
      "max": null,
      "maxLength": 2000,
      "archived": false
    }
  ]
})";

class TemplateFile : public ::testing::Test {
 protected:
  qvd::Result<LedgerTemplate> load() const { return load_ledger_template(ledger.data_folder()); }

  LedgerFolder ledger;
};

TEST_F(TemplateFile, IsWrittenByteForByteAndLoadsBack) {
  ASSERT_TRUE(write_ledger_template(ledger.data_folder(), golden_template()).ok());
  EXPECT_EQ(read_bytes(ledger.template_file()), kGoldenFile);
  auto loaded = load();
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  EXPECT_EQ(*loaded, golden_template());
}

TEST_F(TemplateFile, TheAnswerHasTheFilesMembersWithoutWhiteSpace) {
  // ordered_json keeps members in the order they were read, so this also compares member order;
  // nlohmann::json would sort the keys and hide a difference. Parsing and dumping again removes
  // the file's indentation.
  EXPECT_EQ(to_json(golden_template()).dump(), nlohmann::ordered_json::parse(kGoldenFile).dump());
}

TEST_F(TemplateFile, WithoutAFileIsTheEmptyTemplateAndStaysWithoutOne) {
  auto loaded = load();
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  // A missing file is no error: it reads as version 0 with no time and no fields.
  EXPECT_EQ(*loaded, LedgerTemplate());
  EXPECT_EQ(to_json(*loaded).dump(), R"({"version":0,"updatedAt":null,"fields":[]})");
  // After the load the data directory exists but the template file does not, so reading alone does
  // not create one.
  EXPECT_TRUE(std::filesystem::is_directory(ledger.data()));
  EXPECT_FALSE(std::filesystem::exists(ledger.template_file()));
}

TEST_F(TemplateFile, MembersLeftOutTakeTheirDefaultsAndAreWrittenAsNull) {
  // Has the three members that name a field, out of their usual order, plus one bound. The null
  // default reads like an absent one, and the unknown member "extra" is skipped.
  write_bytes(ledger.template_file(),
              R"({"fields": [{"fieldType": "number", "label": "L", "id": "x", "min": 5, "defaultValue": null,
                  "extra": {"anything": [1]}}]})");
  auto loaded = load();
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  // Members not named here keep their initializers, which are therefore the defaults the reader
  // has to supply.
  EXPECT_EQ(*loaded, (LedgerTemplate{.fields = {CustomFieldDef{
                                         .id = "x", .label = "L", .field_type = CustomFieldType::number, .min = 5}}}));
  ASSERT_TRUE(write_ledger_template(ledger.data_folder(), *loaded).ok());
  // Writing normalizes the file: "extra" is gone, the members are back in their fixed order and 5
  // has become 5.0.
  EXPECT_EQ(read_bytes(ledger.template_file()), R"({
  "version": 0,
  "updatedAt": null,
  "fields": [
    {
      "id": "x",
      "label": "L",
      "fieldType": "number",
      "required": false,
      "defaultValue": null,
      "options": [],
      "min": 5.0,
      "max": null,
      "maxLength": null,
      "archived": false
    }
  ]
})");
}

// Limits and field rules hold only for saves: a hand-made template is taken as it reads.
TEST_F(TemplateFile, ATemplateBreakingTheSaveRulesLoadsUnchanged) {
  LedgerTemplate large;
  for (int index = 0; index < 60; ++index) {
    // Breaks several save rules at once: 60 active fields where 50 are allowed, labels of 100
    // characters where 64 are, options and bounds on a text field, a repeated option, a minimum
    // above the maximum, and a length limit of 0.
    large.fields.push_back(CustomFieldDef{.id = std::to_string(index),
                                          .label = std::string(100, 'L'),
                                          .field_type = CustomFieldType::text,
                                          .options = {"kept", "kept"},
                                          .min = 10,
                                          .max = 5,
                                          .max_length = 0});
  }
  // The writer applies no save rules either, which is what lets the test produce such a file
  // through it.
  ASSERT_TRUE(write_ledger_template(ledger.data_folder(), large).ok());
  auto loaded = load();
  ASSERT_TRUE(loaded.ok()) << loaded.error();
  EXPECT_EQ(*loaded, large);
}

}  // namespace
}  // namespace zo::ledger
