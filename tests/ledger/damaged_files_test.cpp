// Damaged ledger files: each fails every load with its lead-in text and the reader's description
// with line and column, and is left exactly as it was.

#include <gtest/gtest.h>

#include <map>

#include "ledger/ledger_files.hpp"
#include "ledger_folder.hpp"

namespace zo::ledger {
namespace {

using testing::LedgerFolder;
using testing::read_bytes;
using testing::write_bytes;

// `failure` is the complete error text, not just its beginning, so a change in any reader message
// or in the column count shows up here.
struct DamagedCase {
  const char* name;
  std::string content;
  std::string failure;
};

// A record's JSON with some members replaced (by other text, or by nothing).
std::string record(const std::map<std::string, std::string>& changed = {}) {
  // A list in a fixed order, not a map: the columns in the expected texts depend on where each
  // member stands, so moving or renaming one shifts every column after it.
  const std::pair<std::string, std::string> members[] = {
      {"id", R"("id": "1")"},
      {"credentialId", R"("credentialId": "c")"},
      {"protocol", R"("protocol": "ctap2")"},
      {"rpId", R"("rpId": "r")"},
      {"nickname", R"("nickname": "n")"},
      {"colorTag", R"("colorTag": "#000000")"},
      {"memo", R"("memo": "")"},
      {"tags", R"("tags": [])"},
      {"productName", R"("productName": "p")"},
      {"aaguid", R"("aaguid": "")"},
      {"registeredAt", R"("registeredAt": "t")"},
      {"lastConnectedAt", R"("lastConnectedAt": "t")"},
      {"updatedAt", R"("updatedAt": null)"},
      {"customFields", R"("customFields": {})"},
  };
  std::string text;
  for (const auto& [name, member] : members) {
    const auto replaced = changed.find(name);
    const std::string& written = replaced == changed.end() ? member : replaced->second;
    // An empty replacement drops the member together with its comma; that is how a row makes a
    // missing field.
    if (written.empty()) continue;
    text += (text.empty() ? "\n  {" : ", ") + written;
  }
  return text + "}";
}

// The version is put in as it stands, so a row can pass -1, null or a quoted text. It starts at
// column 13, which explains column 14 for "-1" and column 22 for the ten digits of 4294967296.
// With no records the whole text is 26 characters long.
std::string keys_file(const std::string& records, std::string_view version = "1") {
  return "{\"version\": " + std::string(version) + ", \"keys\": [" + records + "]}";
}

// `depth` lists, each inside the one before, with nothing in the innermost.
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// Writes the damaged content as `file`, then loads it with `load`.
template <class Load>
void expect_refused_and_kept(const std::filesystem::path& file, Load load, const DamagedCase& damaged) {
  write_bytes(file, damaged.content);
  // `load` is a callable, so the same check serves the keys file and the template, whose loaders
  // return different types.
  auto loaded = load();
  ASSERT_FALSE(loaded.ok());
  EXPECT_EQ(loaded.error(), damaged.failure);
  // Compared byte by byte after the failed load: a reader that repaired, renamed or emptied a
  // damaged file would fail here.
  EXPECT_EQ(read_bytes(file), damaged.content);
}

class DamagedKeysFile : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(DamagedKeysFile, FailsTheLoadAndIsLeftAsItIs) {
  const LedgerFolder ledger;
  expect_refused_and_kept(
      ledger.keys_file(), [&] { return load_key_store(ledger.data_folder()); }, GetParam());
}

// Used once the bytes are read and are valid UTF-8: for the byte-order mark, the syntax, the
// nesting and the members.
const std::string kParse = "keys.json のパースに失敗しました: ";
// Used for what fails before any parsing: a file over the size bound, a folder in its place, or
// bytes that are not UTF-8.
const std::string kRead = "keys.json の読み込みに失敗しました: ";

INSTANTIATE_TEST_SUITE_P(
    Texts, DamagedKeysFile,
    ::testing::Values(
        DamagedCase{"Empty", "",
                    kParse + "syntax error while parsing value - unexpected end of input; expected '[', '{', or a "
                             "literal at line 1 column 0"},
        DamagedCase{"WhiteSpaceOnly", " \r\n\t",
                    kParse + "syntax error while parsing value - unexpected end of input; expected '[', '{', or a "
                             "literal at line 2 column 1"},
        DamagedCase{"ByteOrderMark", "\xEF\xBB\xBF" + keys_file(""),
                    kParse + "unexpected byte-order mark at line 1 column 1"},
        DamagedCase{"TextAfterTheDocument", keys_file("") + " \n x",
                    kParse +
                        "syntax error while parsing value - invalid literal; last read: '\"keys\": []} <U+000A> x'; "
                        "expected end of input at line 2 column 2"},
        DamagedCase{"SecondDocument", keys_file("") + keys_file(""),
                    kParse + "syntax error while parsing value - unexpected '{'; expected end of input at line 1 "
                             "column 27"},
        DamagedCase{"NotUtf8", keys_file(record({{"memo", "\"memo\": \"\xC3\x28\""}})),
                    kRead + "invalid UTF-8 at byte 143"},
        DamagedCase{"NestedTooDeep",
                    keys_file(record({{"customFields", "\"customFields\": {\"x\": " + nested(61) + "}"}})),
                    kParse + "recursion limit exceeded at line 2 column 314"},
        DamagedCase{"RootIsAList", "[]",
                    kParse + "invalid type: array, expected struct KeyStoreFile at line 1 column 2"}),
    [](const auto& info) { return std::string(info.param.name); });

// The version has to be written as a plain integer: 1.0 and 1e0 are refused although their value
// is whole. A wrong value is reported at its last character, so 1.5 gives column 15. A missing
// version is reported at the closing brace, column 12, because it could still have come until
// then. A repeated one is refused at the second name, even when both values agree.
INSTANTIATE_TEST_SUITE_P(
    Versions, DamagedKeysFile,
    ::testing::Values(
        DamagedCase{"Missing", "{\"keys\": []}", kParse + "missing field `version` at line 1 column 12"},
        DamagedCase{"Negative", keys_file("", "-1"),
                    kParse + "invalid value: integer out of range, expected an integer from 0 to 4294967295 at line 1 "
                             "column 14"},
        DamagedCase{"Fraction", keys_file("", "1.5"),
                    kParse + "invalid type: floating-point number, expected an integer from 0 to 4294967295 at line 1 "
                             "column 15"},
        DamagedCase{"WholeWithPoint", keys_file("", "1.0"),
                    kParse + "invalid type: floating-point number, expected an integer from 0 to 4294967295 at line 1 "
                             "column 15"},
        DamagedCase{"WithExponent", keys_file("", "1e0"),
                    kParse + "invalid type: floating-point number, expected an integer from 0 to 4294967295 at line 1 "
                             "column 15"},
        DamagedCase{"Beyond32Bits", keys_file("", "4294967296"),
                    kParse + "invalid value: integer out of range, expected an integer from 0 to 4294967295 at line 1 "
                             "column 22"},
        DamagedCase{"Text", keys_file("", "\"1\""),
                    kParse + "invalid type: string, expected an integer from 0 to 4294967295 at line 1 column 15"},
        DamagedCase{"Null", keys_file("", "null"),
                    kParse + "invalid type: null, expected an integer from 0 to 4294967295 at line 1 column 16"},
        DamagedCase{"Repeated", "{\"version\": 1, \"version\": 1, \"keys\": []}",
                    kParse + "duplicate field `version` at line 1 column 24"}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Records, DamagedKeysFile,
    ::testing::Values(
        DamagedCase{"KeysMissing", "{\"version\": 1}", kParse + "missing field `keys` at line 1 column 14"},
        DamagedCase{"KeysNull", "{\"version\": 1, \"keys\": null}",
                    kParse + "invalid type: null, expected a sequence at line 1 column 27"},
        DamagedCase{"RecordNotAnObject", keys_file("\"1\""),
                    kParse + "invalid type: string, expected struct RegisteredKeyRecord at line 1 column 27"},
        DamagedCase{"ProtocolNull", keys_file(record({{"protocol", "\"protocol\": null"}})),
                    kParse + "invalid type: null, expected a string at line 2 column 51"},
        DamagedCase{"NicknameMissingInTheSecondRecord", keys_file(record() + ", " + record({{"nickname", ""}})),
                    kParse + "missing field `nickname` at line 3 column 233"},
        DamagedCase{"MemoRepeated", keys_file(record({{"memo", "\"memo\": \"a\", \"memo\": \"b\""}})),
                    kParse + "duplicate field `memo` at line 2 column 128"},
        DamagedCase{"TagNotAText", keys_file(record({{"tags", "\"tags\": [\"a\", 7]"}})),
                    kParse + "invalid type: integer, expected a string at line 2 column 136"},
        DamagedCase{"TagsNull", keys_file(record({{"tags", "\"tags\": null"}})),
                    kParse + "invalid type: null, expected a sequence at line 2 column 133"},
        DamagedCase{"UpdatedAtNumber", keys_file(record({{"updatedAt", "\"updatedAt\": 5"}})),
                    kParse + "invalid type: integer, expected a string or null at line 2 column 226"},
        DamagedCase{"CustomFieldsNull", keys_file(record({{"customFields", "\"customFields\": null"}})),
                    kParse + "invalid type: null, expected a map at line 2 column 251"},
        DamagedCase{"CustomFieldsList", keys_file(record({{"customFields", "\"customFields\": []"}})),
                    kParse + "invalid type: array, expected a map at line 2 column 249"}),
    [](const auto& info) { return std::string(info.param.name); });

class DamagedTemplateFile : public ::testing::TestWithParam<DamagedCase> {};

// The same check through the template's loader, which has lead-in texts of its own for reading and
// for parsing.
TEST_P(DamagedTemplateFile, FailsTheLoadAndIsLeftAsItIs) {
  const LedgerFolder ledger;
  expect_refused_and_kept(
      ledger.template_file(), [&] { return load_ledger_template(ledger.data_folder()); }, GetParam());
}

const std::string kTemplateParse = "台帳テンプレートの解析に失敗しました: ";

// A field with the three required members and `extra` added.
std::string field(std::string_view extra = {}) {
  // `extra` follows the last required member directly, so it has to bring its own leading comma.
  // It starts at column 58: in LabelRepeated the comma and the blank take 58 and 59, and the
  // repeated name ends at 66.
  return R"({"fields": [{"id": "f", "label": "L", "fieldType": "text")" + std::string(extra) + "}]}";
}

// No row has a missing version or field list, since "{}" alone loads as a template. Given as null,
// though, both are refused, while `updatedAt` may be null. Inside a field, id, label and type are
// required, and the optional members must have their type when present: null does not stand for
// absent. The type's name is matched in its exact case, so "Text" is unknown.
INSTANTIATE_TEST_SUITE_P(
    Files, DamagedTemplateFile,
    ::testing::Values(
        DamagedCase{"Empty", "",
                    kTemplateParse + "syntax error while parsing value - unexpected end of input; expected '[', '{', "
                                     "or a literal at line 1 column 0"},
        DamagedCase{"TextAfterTheObject", "{} []",
                    kTemplateParse + "syntax error while parsing value - unexpected '['; expected end of input at "
                                     "line 1 column 4"},
        DamagedCase{"ByteOrderMark", "\xEF\xBB\xBF{}",
                    kTemplateParse + "unexpected byte-order mark at line 1 column 1"},
        DamagedCase{"NotUtf8", "{\"updatedAt\": \"\xFF\"}",
                    "台帳テンプレートの読み込みに失敗しました: invalid UTF-8 at byte 15"},
        DamagedCase{"VersionFraction", "{\"version\": 2.5}",
                    kTemplateParse + "invalid type: floating-point number, expected an integer from 0 to 4294967295 "
                                     "at line 1 column 15"},
        DamagedCase{"VersionNegative", "{\"version\": -1}",
                    kTemplateParse + "invalid value: integer out of range, expected an integer from 0 to 4294967295 "
                                     "at line 1 column 14"},
        DamagedCase{
            "VersionNull", "{\"version\": null}",
            kTemplateParse + "invalid type: null, expected an integer from 0 to 4294967295 at line 1 column 16"},
        DamagedCase{"UpdatedAtNumber", "{\"updatedAt\": 1}",
                    kTemplateParse + "invalid type: integer, expected a string or null at line 1 column 15"},
        DamagedCase{"FieldsNull", "{\"fields\": null}",
                    kTemplateParse + "invalid type: null, expected a sequence at line 1 column 15"},
        DamagedCase{"FieldsRepeated", "{\"fields\": [], \"fields\": []}",
                    kTemplateParse + "duplicate field `fields` at line 1 column 23"},
        DamagedCase{"IdMissing", R"({"fields": [{"label": "L", "fieldType": "text"}]})",
                    kTemplateParse + "missing field `id` at line 1 column 47"},
        DamagedCase{"LabelRepeated", field(R"(, "label": "M")"),
                    kTemplateParse + "duplicate field `label` at line 1 column 66"},
        DamagedCase{"FieldTypeInOtherCase", R"({"fields": [{"id": "f", "label": "L", "fieldType": "Text"}]})",
                    kTemplateParse + "unknown variant `Text`, expected one of `text`, `multilineText`, `number`, "
                                     "`date`, `select`, `checkbox` at line 1 column 57"},
        DamagedCase{"RequiredNull", field(R"(, "required": null)"),
                    kTemplateParse + "invalid type: null, expected a boolean at line 1 column 75"},
        DamagedCase{"OptionsNull", field(R"(, "options": null)"),
                    kTemplateParse + "invalid type: null, expected a sequence at line 1 column 74"},
        DamagedCase{"OptionNotAText", field(R"(, "options": ["a", false])"),
                    kTemplateParse + "invalid type: boolean, expected a string at line 1 column 81"},
        DamagedCase{"MinText", field(R"(, "min": "5")"),
                    kTemplateParse + "invalid type: string, expected a number at line 1 column 69"},
        DamagedCase{"MaxLengthFraction", field(R"(, "maxLength": 12.5)"),
                    kTemplateParse + "invalid type: floating-point number, expected an integer from 0 to 4294967295 "
                                     "at line 1 column 76"},
        DamagedCase{"MaxLengthNegative", field(R"(, "maxLength": -1)"),
                    kTemplateParse + "invalid value: integer out of range, expected an integer from 0 to 4294967295 "
                                     "at line 1 column 74"},
        DamagedCase{"ArchivedText", field(R"(, "archived": "yes")"),
                    kTemplateParse + "invalid type: string, expected a boolean at line 1 column 76"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DamagedLedgerFiles, BeyondTheSizeBoundAreNotRead) {
  LedgerFolder ledger;
  // The document in front is valid and blanks may follow it, so the size is the only reason to
  // refuse. The file is 26 bytes above the bound of 32 * 1024 * 1024 = 33554432.
  write_bytes(ledger.keys_file(), keys_file("") + std::string(32 * 1024 * 1024, ' '));
  auto keys = load_key_store(ledger.data_folder());
  ASSERT_FALSE(keys.ok());
  EXPECT_EQ(keys.error(), kRead + "the file is larger than 33554432 bytes");

  // The two characters and the blanks make exactly 1048576 bytes, which still loads; one blank
  // more below is refused. The bound itself is therefore allowed.
  write_bytes(ledger.template_file(), "{}" + std::string(1024 * 1024 - 2, ' '));
  EXPECT_TRUE(load_ledger_template(ledger.data_folder()).ok());
  write_bytes(ledger.template_file(), "{}" + std::string(1024 * 1024 - 1, ' '));
  auto ledger_template = load_ledger_template(ledger.data_folder());
  ASSERT_FALSE(ledger_template.ok());
  EXPECT_EQ(ledger_template.error(), "台帳テンプレートの読み込みに失敗しました: the file is larger than 1048576 bytes");
}

TEST(DamagedLedgerFiles, AFolderInTheirPlaceIsNotRead) {
  LedgerFolder ledger;
  // create_directories makes folders under the names of the two files. The loads must report them
  // as unreadable and not treat them as a ledger that has no files yet.
  std::filesystem::create_directories(ledger.keys_file());
  std::filesystem::create_directories(ledger.template_file());
  auto keys = load_key_store(ledger.data_folder());
  ASSERT_FALSE(keys.ok());
  EXPECT_EQ(keys.error(), kRead + "Is a directory");
  auto ledger_template = load_ledger_template(ledger.data_folder());
  ASSERT_FALSE(ledger_template.ok());
  EXPECT_EQ(ledger_template.error(), "台帳テンプレートの読み込みに失敗しました: Is a directory");
}

}  // namespace
}  // namespace zo::ledger
