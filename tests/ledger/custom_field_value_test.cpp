// The custom-field value rule, case by case: each kind's stored form, what is empty, and the
// first failing rule's message.

#include "ledger/custom_field_value.hpp"

#include <gtest/gtest.h>

#include <string>

namespace zo::ledger {
namespace {

// Marks an outcome that succeeded without a value to store. It cannot be mistaken for a stored
// text, whose JSON starts with a quotation mark.
constexpr const char* kEmpty = "(empty)";

// The label appears in every error text below, so changing it here means changing all of them.
// Limits, bounds and options stay unset unless one of the next helpers adds them.
CustomFieldDef field(CustomFieldType type) { return CustomFieldDef{.id = "f", .label = "納品日", .field_type = type}; }

CustomFieldDef text_field(CustomFieldType type, std::optional<std::uint32_t> max_length) {
  CustomFieldDef def = field(type);
  def.max_length = max_length;
  return def;
}

// Either bound may be absent, and the error text differs for both bounds, only the lower and only
// the upper.
CustomFieldDef number_field(std::optional<double> min, std::optional<double> max) {
  CustomFieldDef def = field(CustomFieldType::number);
  def.min = min;
  def.max = max;
  return def;
}

CustomFieldDef select_field(std::vector<std::string> options) {
  CustomFieldDef def = field(CustomFieldType::select);
  def.options = std::move(options);
  return def;
}

struct ValueCase {
  const char* name;
  CustomFieldDef field;
  nlohmann::json value;
  std::string outcome;  // the stored value's JSON, kEmpty, or the error text
};

// Folds the three outcomes into one text for a single comparison: the error, the JSON of the
// stored value, or kEmpty when the result is fine but holds no value. The result is tested first
// because only a successful one may be looked into.
std::string describe(const qvd::Result<std::optional<nlohmann::json>>& outcome) {
  if (!outcome) return outcome.error();
  return *outcome ? (*outcome)->dump() : kEmpty;
}

class CustomFieldValue : public ::testing::TestWithParam<ValueCase> {};

TEST_P(CustomFieldValue, IsStoredEmptyOrRefused) {
  EXPECT_EQ(describe(validate_custom_field_value(GetParam().field, GetParam().value)), GetParam().outcome);
}

// One text per kind for a value of the wrong type or form. The limits and bounds have texts of
// their own, written out in their rows because they carry the numbers.
const std::string kNotText = "TEMPLATE_INVALID: 「納品日」には文字列を入力してください。";
const std::string kNotNumber = "TEMPLATE_INVALID: 「納品日」には数値を入力してください。";
const std::string kNotDate = "TEMPLATE_INVALID: 「納品日」には日付 (YYYY-MM-DD)を入力してください。";
const std::string kNotOption = "TEMPLATE_INVALID: 「納品日」には選択肢の中の値を入力してください。";
const std::string kNotYesNo = "TEMPLATE_INVALID: 「納品日」にははい・いいえを入力してください。";

using T = CustomFieldType;
using J = nlohmann::json;

// Null means empty for each of the six kinds. For a checkbox that is not the same as false, which
// is stored as a value.
INSTANTIATE_TEST_SUITE_P(Null, CustomFieldValue,
                         ::testing::Values(ValueCase{"Text", field(T::text), nullptr, kEmpty},
                                           ValueCase{"MultilineText", field(T::multiline_text), nullptr, kEmpty},
                                           ValueCase{"Number", field(T::number), nullptr, kEmpty},
                                           ValueCase{"Date", field(T::date), nullptr, kEmpty},
                                           ValueCase{"Select", select_field({"A"}), nullptr, kEmpty},
                                           ValueCase{"Checkbox", field(T::checkbox), nullptr, kEmpty}),
                         [](const auto& info) { return std::string(info.param.name); });

// Text, number and date are trimmed first, ideographic spaces and line breaks included, and are
// empty if nothing remains. A select is not trimmed: only "" is empty, while two blanks are looked
// up like any other choice and so are refused or stored depending on the options.
INSTANTIATE_TEST_SUITE_P(
    Blanks, CustomFieldValue,
    ::testing::Values(ValueCase{"TextSpaces", field(T::text), " \t ", kEmpty},
                      ValueCase{"TextIdeographicSpaces", field(T::text), "\u3000\u3000", kEmpty},
                      ValueCase{"MultilineLineBreaks", field(T::multiline_text), "\r\n \u3000", kEmpty},
                      ValueCase{"Number", field(T::number), " \u3000 ", kEmpty},
                      ValueCase{"Date", field(T::date), "\u3000", kEmpty},
                      ValueCase{"SelectEmpty", select_field({"A"}), "", kEmpty},
                      ValueCase{"SelectBlanksAreNoOption", select_field({"A"}), "  ", kNotOption},
                      ValueCase{"SelectBlanksAsAnOption", select_field({"A", "  "}), "  ", "\"  \""}),
    [](const auto& info) { return std::string(info.param.name); });

// Trimming comes first, then the check for empty, then the limit: "  ab  " fits a limit of 2, and
// a blank is empty even under a limit of 0. In a single-line text each break character becomes one
// space, so "\r\n" gives two. Multiline text keeps it and counts both: "a\r\nb" is 4 characters,
// too long for 3. A key symbol counts as one character, though it takes four bytes in UTF-8. A
// limit of 5000 in the definition still stops at 2000, which also holds when none is set.
INSTANTIATE_TEST_SUITE_P(
    Texts, CustomFieldValue,
    ::testing::Values(ValueCase{"Trimmed", field(T::text), "\u3000 Tokyo office \n", "\"Tokyo office\""},
                      ValueCase{"LineBreaksBecomeSpaces", field(T::text), "a\r\nb\rc\nd", "\"a  b c d\""},
                      ValueCase{"MultilineKeepsLineBreaks", field(T::multiline_text), "a\r\nb", "\"a\\r\\nb\""},
                      ValueCase{"CrLfCountsTwice", text_field(T::multiline_text, 3), "a\r\nb",
                                "TEMPLATE_INVALID: 「納品日」は 3 文字までです。"},
                      ValueCase{"CrLfWithinTheLimit", text_field(T::multiline_text, 4), "a\r\nb", "\"a\\r\\nb\""},
                      ValueCase{"LimitCountsAfterTrimming", text_field(T::text, 2), "  ab  ", "\"ab\""},
                      ValueCase{"AboveMaxLength", text_field(T::text, 2), "abc",
                                "TEMPLATE_INVALID: 「納品日」は 2 文字までです。"},
                      ValueCase{"HandEditedLimitStopsAt2000", text_field(T::text, 5000), std::string(2001, 'a'),
                                "TEMPLATE_INVALID: 「納品日」は 2000 文字までです。"},
                      ValueCase{"DefaultLimitIs2000", field(T::multiline_text), std::string(2001, 'a'),
                                "TEMPLATE_INVALID: 「納品日」は 2000 文字までです。"},
                      ValueCase{"ZeroLimitRefusesAll", text_field(T::text, 0), "a",
                                "TEMPLATE_INVALID: 「納品日」は 0 文字までです。"},
                      ValueCase{"ZeroLimitStillEmpty", text_field(T::text, 0), " ", kEmpty},
                      ValueCase{"AstralCharacterCountsOnce", text_field(T::text, 1), "🔑", "\"🔑\""},
                      ValueCase{"TwoAstralCharacters", text_field(T::text, 1), "🔑🔑",
                                "TEMPLATE_INVALID: 「納品日」は 1 文字までです。"},
                      ValueCase{"Number", field(T::text), 5, kNotText},
                      ValueCase{"Boolean", field(T::multiline_text), true, kNotText},
                      ValueCase{"List", field(T::text), J::array({"a"}), kNotText}),
    [](const auto& info) { return std::string(info.param.name); });

// Numbers are stored as doubles, so 12 becomes 12.0 whether it came as a number or as text. Text
// too small for a double turns into 0.0, but text too large is refused, as are the words for
// infinity and NaN, which many number parsers accept. Both bounds are inclusive: 5 passes a
// minimum of 5. In the message the bounds are written without an exponent or a needless fraction,
// so 1e20 appears with all its zeros.
INSTANTIATE_TEST_SUITE_P(
    Numbers, CustomFieldValue,
    ::testing::Values(ValueCase{"IntegerStoredAsDouble", field(T::number), 12, "12.0"},
                      ValueCase{"TextTrimmed", field(T::number), " 12\u3000", "12.0"},
                      ValueCase{"TextWithExponent", field(T::number), "1e3", "1000.0"},
                      ValueCase{"TextWithSignAndPoint", field(T::number), "+5.", "5.0"},
                      ValueCase{"TextWithoutWholeDigits", field(T::number), "-.5", "-0.5"},
                      ValueCase{"TinyTextIsZero", field(T::number), "1e-400", "0.0"},
                      ValueCase{"TextInf", field(T::number), "inf", kNotNumber},
                      ValueCase{"TextInfinityAnyCase", field(T::number), "-InFiNiTy", kNotNumber},
                      ValueCase{"TextNan", field(T::number), "NaN", kNotNumber},
                      ValueCase{"TextOverflows", field(T::number), "1e400", kNotNumber},
                      ValueCase{"TextPointAlone", field(T::number), ".", kNotNumber},
                      ValueCase{"TextTwoSigns", field(T::number), "+-5", kNotNumber},
                      ValueCase{"TextExponentWithoutDigits", field(T::number), "5e", kNotNumber},
                      ValueCase{"TextHexadecimal", field(T::number), "0x10", kNotNumber},
                      ValueCase{"TextWithInnerBlank", field(T::number), "1 000", kNotNumber},
                      ValueCase{"Boolean", field(T::number), true, kNotNumber},
                      ValueCase{"EqualToMin", number_field(5, std::nullopt), 5, "5.0"},
                      ValueCase{"EqualToMax", number_field(std::nullopt, 10), "10", "10.0"},
                      ValueCase{"BelowBoth", number_field(5, 10), 4,
                                "TEMPLATE_INVALID: 「納品日」は 5 〜 10 の範囲で入力してください。"},
                      ValueCase{"AboveBoth", number_field(5, 10), 10.5,
                                "TEMPLATE_INVALID: 「納品日」は 5 〜 10 の範囲で入力してください。"},
                      ValueCase{"BelowMin", number_field(5, std::nullopt), 4,
                                "TEMPLATE_INVALID: 「納品日」は 5 以上の範囲で入力してください。"},
                      ValueCase{"AboveMax", number_field(std::nullopt, 10), 11,
                                "TEMPLATE_INVALID: 「納品日」は 10 以下の範囲で入力してください。"},
                      ValueCase{
                          "BoundsInPlainDecimals", number_field(0.001, 1e20), 0,
                          "TEMPLATE_INVALID: 「納品日」は 0.001 〜 100000000000000000000 の範囲で入力してください。"},
                      ValueCase{"FractionalBound", number_field(-2.5, std::nullopt), -3,
                                "TEMPLATE_INVALID: 「納品日」は -2.5 以上の範囲で入力してください。"}),
    [](const auto& info) { return std::string(info.param.name); });

// A valid date is stored as typed, apart from blanks cut at both ends: "2026-1-5" is not filled up
// to two digits. Blanks are allowed after a hyphen but not before one, nor after the year's sign.
// A year of more than four digits needs a sign, and the years run from -262143 to 262142. The
// calendar is checked too: 2100 has no leap day, being divisible by 100 but not by 400, while 2000
// has one. A JSON number is refused even if its digits look like a date.
INSTANTIATE_TEST_SUITE_P(
    Dates, CustomFieldValue,
    ::testing::Values(ValueCase{"LeapDay", field(T::date), "2028-02-29", "\"2028-02-29\""},
                      ValueCase{"NoLeapDay", field(T::date), "2027-02-29", kNotDate},
                      ValueCase{"CenturyWithoutLeapDay", field(T::date), "2100-02-29", kNotDate},
                      ValueCase{"FourHundredthYearLeapDay", field(T::date), "2000-02-29", "\"2000-02-29\""},
                      ValueCase{"ShortFormKeptAsTyped", field(T::date), "2026-1-5", "\"2026-1-5\""},
                      ValueCase{"BlanksAroundCut", field(T::date), " \u30002026-01-05 ", "\"2026-01-05\""},
                      ValueCase{"BlanksBeforeNumbers", field(T::date), "2026- 1-\u30005", "\"2026- 1-\u30005\""},
                      ValueCase{"BlankBeforeHyphen", field(T::date), "2026 -01-05", kNotDate},
                      ValueCase{"WithTime", field(T::date), "2026-01-05T10:00", kNotDate},
                      ValueCase{"FiveDigitYear", field(T::date), "20260-01-01", kNotDate},
                      ValueCase{"FiveDigitYearWithSign", field(T::date), "+20260-01-01", "\"+20260-01-01\""},
                      ValueCase{"NegativeYear", field(T::date), "-0044-03-15", "\"-0044-03-15\""},
                      ValueCase{"BlankBetweenSignAndYear", field(T::date), "+ 2026-01-01", kNotDate},
                      ValueCase{"WideBlankBetweenSignAndYear", field(T::date), "-\u30000044-03-15", kNotDate},
                      ValueCase{"SignWithoutYear", field(T::date), "+-01-01", kNotDate},
                      ValueCase{"FirstYear", field(T::date), "-262143-01-01", "\"-262143-01-01\""},
                      ValueCase{"BeforeFirstYear", field(T::date), "-262144-12-31", kNotDate},
                      ValueCase{"LastYear", field(T::date), "+262142-12-31", "\"+262142-12-31\""},
                      ValueCase{"AfterLastYear", field(T::date), "+262143-01-01", kNotDate},
                      ValueCase{"HugeYear", field(T::date), "+99999999999999999999999-01-01", kNotDate},
                      ValueCase{"Month13", field(T::date), "2026-13-01", kNotDate},
                      ValueCase{"Month0", field(T::date), "2026-00-01", kNotDate},
                      ValueCase{"Day31InApril", field(T::date), "2026-04-31", kNotDate},
                      ValueCase{"ThreeDigitMonth", field(T::date), "2026-011-01", kNotDate},
                      ValueCase{"Slashes", field(T::date), "2026/01/05", kNotDate},
                      ValueCase{"Number", field(T::date), 20260105, kNotDate}),
    [](const auto& info) { return std::string(info.param.name); });

// A choice must equal an option exactly, in case and in blanks, and must be a text: the number 1
// does not match the option "1". With no options at all, every text but the empty one is refused.
// A checkbox takes JSON true and false only, not the words and not 1.
INSTANTIATE_TEST_SUITE_P(Choices, CustomFieldValue,
                         ::testing::Values(ValueCase{"Option", select_field({"A", "B"}), "B", "\"B\""},
                                           ValueCase{"OtherCase", select_field({"A", "B"}), "a", kNotOption},
                                           ValueCase{"NotTrimmed", select_field({"A"}), " A", kNotOption},
                                           ValueCase{"WithoutOptions", select_field({}), "A", kNotOption},
                                           ValueCase{"Number", select_field({"1"}), 1, kNotOption},
                                           ValueCase{"False", field(T::checkbox), false, "false"},
                                           ValueCase{"True", field(T::checkbox), true, "true"},
                                           ValueCase{"TextTrue", field(T::checkbox), "true", kNotYesNo},
                                           ValueCase{"TextFalse", field(T::checkbox), "false", kNotYesNo},
                                           ValueCase{"One", field(T::checkbox), 1, kNotYesNo}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zo::ledger
