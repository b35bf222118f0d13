// Labels and words the template brings are outside text: every message that names one quotes at
// most 200 characters with control characters escaped, and leaves an ordinary label as it is.
// A label read from the file may be of any length; one the save checks is refused beyond 64
// characters before any message names it, so only its control characters matter there.

#include <gtest/gtest.h>

#include <string>

#include "ledger/custom_field_entries.hpp"
#include "ledger/custom_field_value.hpp"
#include "ledger/ledger_template_json.hpp"
#include "ledger/template_save.hpp"

namespace zo::ledger {
namespace {

using T = CustomFieldType;

// Every field gets the id "f", so a stored and a requested one count as the same field. A case
// that needs two distinct fields must change one id itself.
CustomFieldDef field(const std::string& label, T type) {
  return CustomFieldDef{.id = "f", .label = label, .field_type = type};
}

std::string error_of(const qvd::Result<std::optional<nlohmann::json>>& outcome) {
  return outcome ? "(accepted)" : outcome.error();
}

// Saves one requested field over a template holding the stored ones, none by default. KindChanged
// stores a text field labelled "L" and requests a number field, so its message must name the
// requested label, not the stored one.
std::string saving(const CustomFieldDef& requested, std::vector<CustomFieldDef> stored = {}) {
  auto saved = next_ledger_template(LedgerTemplate{.fields = std::move(stored)}, {requested}, "");
  return saved ? "(saved)" : saved.error();
}

// Where a message names the label (or, for the reader, the kind word), and the message with
// "{}" in the label's place.
struct Site {
  const char* name;
  // A plain function pointer is enough because the lambdas in the tables capture nothing; each
  // builds its failing input from the label alone.
  std::string (*error_for)(const std::string& label);
  std::string message;
};

struct Label {
  const char* name;
  std::string text;
  std::string quoted;
};

// GoogleTest finds these overloads by argument type and prints the short name in place of the raw
// bytes of the parameter.
void PrintTo(const Site& site, std::ostream* out) { *out << site.name; }
void PrintTo(const Label& label, std::ostream* out) { *out << label.name; }

const Site kReadSites[] = {
    {"WrongKind",
     [](const std::string& label) { return error_of(validate_custom_field_value(field(label, T::text), 5)); },
     "TEMPLATE_INVALID: 「{}」には文字列を入力してください。"},
    {"TooLong",
     [](const std::string& label) {
       CustomFieldDef def = field(label, T::multiline_text);
       // "ab" has two characters, one over this limit, and the limit itself appears in the
       // message.
       def.max_length = 1;
       return error_of(validate_custom_field_value(def, "ab"));
     },
     "TEMPLATE_INVALID: 「{}」は 1 文字までです。"},
    {"OutOfRange",
     [](const std::string& label) {
       CustomFieldDef def = field(label, T::number);
       // With no maximum set, the message gives only the lower bound, "1 以上"; the value 0 lies
       // just below it.
       def.min = 1;
       return error_of(validate_custom_field_value(def, 0));
     },
     "TEMPLATE_INVALID: 「{}」は 1 以上の範囲で入力してください。"},
    {"Required",
     [](const std::string& label) {
       CustomFieldDef def = field(label, T::text);
       def.required = true;
       auto values = validate_custom_fields(LedgerTemplate{.fields = {def}}, {}, {});
       return values ? "(accepted)" : values.error();
     },
     "TEMPLATE_INVALID: 「{}」は必須の項目です。"},
    {"UnknownKindWord",
     [](const std::string& word) {
       // Here the outside text is the kind word, and the label stays "L". The extra pair of braces
       // makes "fields" an array holding one object.
       auto read = read_ledger_template_value({{"fields", {{{"id", "f"}, {"label", "L"}, {"fieldType", word}}}}});
       return read ? "(read)" : read.error();
     },
     "unknown variant `{}`, expected one of `text`, `multilineText`, `number`, `date`, `select`, `checkbox`"},
};

const Site kSaveSites[] = {
    {"RepeatedLabel",
     [](const std::string& label) {
       CustomFieldDef other = field(label, T::text);
       // With different ids, the label is the only thing the two fields repeat.
       other.id = "g";
       auto saved = next_ledger_template({}, {field(label, T::text), other}, "");
       return saved ? "(saved)" : saved.error();
     },
     "TEMPLATE_INVALID: 項目名「{}」が重複しています。"},
    {"KindChanged", [](const std::string& label) { return saving(field(label, T::number), {field("L", T::text)}); },
     "TEMPLATE_INVALID: 項目「{}」の種類は変更できません。"},
    {"NoOptions", [](const std::string& label) { return saving(field(label, T::select)); },
     "TEMPLATE_INVALID: 項目「{}」の選択肢を 1 つ以上入力してください。"},
    {"MaxLengthZero",
     [](const std::string& label) {
       CustomFieldDef def = field(label, T::text);
       // Zero is the nearest value below the allowed range of 1 to 2000.
       def.max_length = 0;
       return saving(def);
     },
     "TEMPLATE_INVALID: 項目「{}」の最大文字数は 1〜2000 の範囲で指定してください。"},
    {"MinAboveMax",
     [](const std::string& label) {
       CustomFieldDef def = field(label, T::number);
       def.min = 2;
       def.max = 1;
       return saving(def);
     },
     "TEMPLATE_INVALID: 項目「{}」の最小値が最大値より大きくなっています。"},
};

// Repeats a whole string, since one "名" takes three bytes in UTF-8 and the count constructor of
// std::string repeats single bytes.
std::string repeated(const std::string& piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += piece;
  return text;
}

const Label kOrdinary{"Ordinary", "納品日 (Dept.)", "納品日 (Dept.)"};
// The literal is split before "C" because a hex escape takes in every hex digit that follows, and
// C is one. Newline and carriage return get their short escapes; the other control characters
// become \x and two uppercase digits.
const Label kControls{"ControlCharacters", "A\nB\r\x01\x7f" "C", "A\\nB\\r\\x01\\x7FC"};
// The cut counts characters, not bytes: 200 of the 1,000 stay, which is 600 bytes, and the
// ellipsis comes on top of them.
const Label kThousandCharacters{"ThousandCharacters", repeated("名", 1000), repeated("名", 200) + "…"};

class QuotedLabel : public ::testing::TestWithParam<std::tuple<Site, Label>> {};

TEST_P(QuotedLabel, IsAShortEscapedPrefixInTheMessage) {
  const auto& [site, label] = GetParam();
  std::string expected = site.message;
  // Each message in the tables must contain "{}": without it find returns npos, and replace
  // throws.
  expected.replace(expected.find("{}"), 2, label.quoted);
  EXPECT_EQ(site.error_for(label.text), expected);
}

// Test names may hold only letters, digits and underscores, so they are built from the name
// members, as in TooLong_ControlCharacters, and never from the label's text.
std::string case_name(const ::testing::TestParamInfo<std::tuple<Site, Label>>& info) {
  return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
}

// Five sites with three labels each give 15 tests.
INSTANTIATE_TEST_SUITE_P(ReadFromTheFile, QuotedLabel,
                         ::testing::Combine(::testing::ValuesIn(kReadSites),
                                            ::testing::Values(kOrdinary, kControls, kThousandCharacters)),
                         case_name);

// Five sites with two labels give 10 tests. The thousand-character label would be refused for its
// length and never reach the messages listed here.
INSTANTIATE_TEST_SUITE_P(Saved, QuotedLabel,
                         ::testing::Combine(::testing::ValuesIn(kSaveSites), ::testing::Values(kOrdinary, kControls)),
                         case_name);

}  // namespace
}  // namespace zo::ledger
