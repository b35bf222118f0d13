// export_ledger_csv through the dispatcher: the golden file of a ledger that meets every cell
// rule, written under Tokyo time; the header count, the order of failures and what each leaves
// on the disk; the file is written only where the save dialog answered; the lines it logs.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ledger/ledger_template.hpp"
#include "app_log/time_zone.hpp"
#include "ledger_fixture.hpp"
#include "platform/user_file_grants.hpp"
#include "shell/commands_temp_folder.hpp"

namespace pipeline_test {
namespace {

using qvd::Json;
using zo::commands::testing::read_bytes;
using zo::commands::testing::write_bytes;
using zo::ledger::CustomFieldDef;
using zo::ledger::CustomFieldType;
using zo::ledger::LedgerTemplate;

const std::filesystem::path kGolden = std::filesystem::path(ZO_FIXTURES_DIR) / "ledger-export-tokyo.csv";

// Ten texts, one for each built-in column, in column order; the command refuses any other count.
const Json kEnglishHeaders = {"Nickname",  "Model", "AAGUID",     "Type",           "Color",
                              "Tags",      "Memo",  "Registered", "Last connected", "Updated"};
// Each inner pair starts with a text, so the list becomes a JSON object and not an array.
const Json kEnglishLabels = {{"yes", "Yes"}, {"no", "No"}, {"archivedSuffix", " (removed)"}};

// Fields in an order that puts an archived one first; the labels meet the guard too.
LedgerTemplate golden_template() {
  // Together with the records this fixes the columns of the golden file, so a change to the order,
  // a label or an archived flag needs a new golden file.
  return LedgerTemplate{
      .version = 3,
      .updated_at = std::nullopt,
      .fields = {
          CustomFieldDef{.id = "old", .label = "Asset", .field_type = CustomFieldType::text, .archived = true},
          CustomFieldDef{.id = "count", .label = "Count", .field_type = CustomFieldType::number},
          CustomFieldDef{.id = "issued", .label = "Issued", .field_type = CustomFieldType::checkbox},
          CustomFieldDef{.id = "note", .label = "=Note", .field_type = CustomFieldType::text},
          CustomFieldDef{.id = "spare", .label = "Spare, kept", .field_type = CustomFieldType::checkbox,
                         .archived = true},
          CustomFieldDef{.id = "added", .label = "Added later", .field_type = CustomFieldType::date},
      }};
}

// A short id gives a short anchor: record("1") holds the credential id "01". The protocol stays
// "ctap2" unless a row changes it.
RegisteredKeyRecord record(const std::string& id) {
  RegisteredKeyRecord made = foreign_record(id, "0" + id);
  made.aaguid = "ee882879-721c-4913-9775-3dfcce97072a";
  made.color_tag = "#10B981";
  return made;
}

// One record per group of rules; the comments name what each row shows.
std::vector<RegisteredKeyRecord> golden_records() {
  RegisteredKeyRecord guarded = record("1");  // guards, tags, midnight UTC, a fraction and an offset
  guarded.nickname = "=SUM(A1)";
  guarded.product_name = "YubiKey 5, NFC";
  guarded.memo = "-minus";
  guarded.tags = {"office", "tokyo"};
  guarded.registered_at = "2024-01-01T00:00:00+00:00";
  // This instant is 21:59:59.999 in UTC and 06:59:59.999 on 1 July in Tokyo, so the offset and the
  // zone together move it to another day and month.
  guarded.last_connected_at = "2024-06-30T23:59:59.999+02:00";
  guarded.custom_fields = {{"count", 12.0}, {"issued", true}, {"note", "+1, two"}, {"old", "A-7"}, {"spare", false}};

  // The time "yesterday" cannot be parsed, the note holds a boolean in a text field, and "unknown"
  // names no field of the template.
  RegisteredKeyRecord from_backup = record("2");  // outside text in AAGUID and colour, U2F, quotes
  from_backup.nickname = "Desk, left";
  from_backup.aaguid = "=cmd|' /C calc'!A0";
  from_backup.color_tag = "+#FF0000";
  from_backup.protocol = "u2f";
  from_backup.memo = "He said \"hi\"\nand left";
  from_backup.registered_at = "yesterday";
  from_backup.updated_at = "2024-03-10T12:00:00Z";
  from_backup.custom_fields = {{"count", -5}, {"issued", false}, {"note", true}, {"unknown", "dropped"}};

  // 1e15 is stored as a floating-point number, while record 6 holds the same value as an integer,
  // so both forms of one number meet the cell rule.
  RegisteredKeyRecord numbers = record("3");  // number forms, values of other shapes
  numbers.protocol = "CTAP2";
  numbers.tags = {};
  numbers.custom_fields = {{"count", 1e15}, {"issued", nullptr}, {"note", Json::parse(R"({"b":[1,2.5],"a":"-x"})")},
                           {"old", Json::parse("[\"=x\"]")}, {"added", "2026-01-05"}};

  // Above 2^53 a double holds only even integers in this range, so the odd 12345678901234567 would
  // change if it passed through one.
  RegisteredKeyRecord more_numbers = record("4");
  more_numbers.custom_fields = {{"count", 12345678901234567}, {"note", 2.5}};
  RegisteredKeyRecord fraction = record("5");
  fraction.custom_fields = {{"count", 2.5}};
  RegisteredKeyRecord large = record("6");
  large.custom_fields = {{"count", 1000000000000000}};
  return {guarded, from_backup, numbers, more_numbers, fraction, large};
}

class CsvExport : public LedgerCommandTest {
 protected:
  // The base class sets up first, then the folder for exports is made, because the export does not
  // create a missing folder itself.
  void SetUp() override {
    LedgerCommandTest::SetUp();
    std::filesystem::create_directories(saves());
  }

  // Lies beside the data folder, not in it, so a test can delete the ledger and keep the exported
  // file.
  std::filesystem::path saves() const { return root_ / "saves"; }
  // A path as the save dialog answers it: from now on it may be written.
  std::string chosen(const std::string& name) const {
    // The grant goes to the process-wide list and needs no existing file.
    std::string path = (saves() / name).string();
    zo::platform::process_user_file_grants().allow_writing(path);
    return path;
  }

  static Json request(const std::string& path, Json headers = kEnglishHeaders) {
    return {{"filePath", path}, {"headers", std::move(headers)}, {"labels", kEnglishLabels}};
  }

  // A failed ASSERT here leaves only this helper; the test that called it goes on.
  void store_template(const LedgerTemplate& ledger_template) {
    ASSERT_TRUE(zo::ledger::write_ledger_template(data_folder(), ledger_template).ok());
  }

  // As a member it is built before SetUp and destroyed after TearDown, so the exports of these
  // tests run within its lifetime.
  zo::testing::ScopedTimeZone tokyo_{"Asia/Tokyo"};
};

TEST_F(CsvExport, TheLedgerIsWrittenAsTheGoldenFileUnderTokyoTime) {
  store(golden_records());
  store_template(golden_template());
  const std::string path = chosen("ledger.csv");
  // The answer is the number of records written, without the header row.
  EXPECT_EQ(answer("export_ledger_csv", request(path)), 6);
  // The comparison is by bytes, so the byte order mark, the quoting and the line ends count too.
  EXPECT_EQ(read_bytes(path), read_bytes(kGolden));
  EXPECT_EQ(lines().back(), "[INFO][zevrin_ostrel_lib::app_log] Export ledger CSV succeeded");
}

// Nothing is stored first: a missing ledger counts as empty, and a missing template adds no
// columns to the ten built-in ones.
TEST_F(CsvExport, AnEmptyLedgerWritesTheMarkAndTheHeaderRow) {
  const std::string path = chosen("empty.csv");
  EXPECT_EQ(answer("export_ledger_csv", request(path)), 0);
  // The first three bytes are the UTF-8 byte order mark, and the row ends in CR LF even when no
  // record follows.
  EXPECT_EQ(read_bytes(path),
            "\xEF\xBB\xBFNickname,Model,AAGUID,Type,Color,Tags,Memo,Registered,Last connected,Updated\r\n");
}

struct FailureCase {
  const char* name;
  // Empty when the row breaks no file.
  std::string broken_file;  // a ledger file of the data folder, with the content below
  std::string broken_content;
  Json headers;
  std::string path;   // as the command is given it: "{chosen}" is the path the dialog answered
  std::string error;  // the start of the error text, "{chosen}" and "{saves}" filled in
};

// Replaces the first occurrence of each placeholder and leaves other text alone. With "/r/saves"
// for the folder, "{saves}/other.csv" becomes "/r/saves/other.csv".
std::string filled(std::string text, const std::string& chosen, const std::string& saves) {
  for (const auto& [placeholder, value] : {std::pair{std::string("{chosen}"), chosen}, std::pair{std::string("{saves}"), saves}}) {
    if (const auto at = text.find(placeholder); at != std::string::npos) text.replace(at, placeholder.size(), value);
  }
  return text;
}

TEST_F(CsvExport, FailuresLeaveTheChosenFileAsItWas) {
  // Stopping one before the end drops "Updated" and leaves nine headers.
  const Json nine = Json(std::vector<Json>(kEnglishHeaders.begin(), kEnglishHeaders.end() - 1));
  Json eleven = kEnglishHeaders;
  eleven.push_back("Extra");
  const std::string header_count = "CSV の見出しの数が正しくありません (10 列必要です)";
  const std::string save_failed = "CSV ファイルの保存に失敗しました (";
  // The two rows with a broken file also pass no headers, so both faults are present and the
  // expected text shows which is reported first: the files are read before the headers are
  // counted. The last row expects the line break as a visible backslash and n, which keeps the
  // message on one line.
  const std::vector<FailureCase> cases = {
      {"nine headers", "", "", nine, "{chosen}", header_count},
      {"eleven headers", "", "", eleven, "{chosen}", header_count},
      {"no headers", "", "", Json::array(), "{chosen}", header_count},
      {"keys.json before the header count", "keys.json", "{\"keys\": [", Json::array(), "{chosen}",
       "keys.json のパースに失敗しました: "},
      {"the template before the header count", "ledger_template.json", "[]", Json::array(), "{chosen}",
       "台帳テンプレートの解析に失敗しました: "},
      {"a path the dialog did not answer", "", "", kEnglishHeaders, "{saves}/other.csv",
       save_failed + "{saves}/other.csv): 保存ダイアログで選ばれた場所ではありません"},
      {"a path with a line break", "", "", kEnglishHeaders, "{chosen}\n",
       save_failed + "{chosen}\\n): パスに制御文字が含まれています"},
  };
  const std::string chosen_path = chosen("kept.csv");
  for (const FailureCase& row : cases) {
    SCOPED_TRACE(row.name);
    // Each row starts from a fresh data folder; otherwise a file broken by one row would make the
    // later rows fail for the wrong reason.
    std::filesystem::remove_all(root_ / "data");
    store({record("1")});
    // Breaking comes after storing, since storing afterwards would write a good keys.json over the
    // broken one.
    if (!row.broken_file.empty()) write_bytes(root_ / "data" / row.broken_file, row.broken_content);
    write_bytes(chosen_path, "old content");
    const std::string path = filled(row.path, chosen_path, saves().string());
    const std::string error = refusal("export_ledger_csv", request(path, row.headers));
    const std::string expected = filled(row.error, chosen_path, saves().string());
    // Only the start is compared, because the parse failures go on with the parser's own words.
    EXPECT_EQ(error.substr(0, expected.size()), expected);
    EXPECT_EQ(read_bytes(chosen_path), "old content");
    EXPECT_FALSE(std::filesystem::exists(saves() / "other.csv"));
    // The log carries the whole error, including the part the prefix check skips.
    EXPECT_EQ(lines().back(), "[WARN][zevrin_ostrel_lib::app_log] Export ledger CSV failed: " + error);
  }
}

TEST_F(CsvExport, AFolderThatDoesNotExistFailsWithThePath) {
  store({record("1")});
  // The path is granted, so the refusal comes from the file system and not from the dialog check.
  const std::string path = chosen("missing/ledger.csv");
  EXPECT_EQ(refusal("export_ledger_csv", request(path)),
            "CSV ファイルの保存に失敗しました (" + path + "): No such file or directory");
}

TEST_F(CsvExport, ArgumentsAreReadAsDeclared) {
  const std::string path = chosen("args.csv");
  Json without_suffix = request(path);
  without_suffix["labels"].erase("archivedSuffix");
  EXPECT_EQ(refusal("export_ledger_csv", without_suffix),
            "invalid args `labels` for command `export_ledger_csv`: missing field `archivedSuffix`");
  Json number_header = request(path);
  // One number among the texts is enough to refuse the whole list.
  number_header["headers"][3] = 4;
  EXPECT_EQ(refusal("export_ledger_csv", number_header).find("invalid args `headers`"), 0U);
  // The path was granted, so the missing file shows that both calls stopped before writing.
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace pipeline_test
