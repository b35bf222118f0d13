// White space trimmed around downloaded texts, and the UTF-8 test of names from certificates and keys.

#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "qvd/text.hpp"

namespace qvd {
namespace {

struct TrimCase {
  std::string name;
  std::string text;
  std::string trimmed;
  friend void PrintTo(const TrimCase& c, std::ostream* out) { *out << c.name; }
};

std::vector<TrimCase> trim_cases() {
  return {
      {"nothing_to_trim", "a.b.c", "a.b.c"},
      {"empty", "", ""},
      {"only_white_space", " \t\r\n\v\f", ""},
      {"ascii_white_space_both_ends", "\r\n\t a.b.c \n", "a.b.c"},
      {"unicode_white_space", "\u3000\u00A0\u0085\u1680\u2000\u200A\u2028\u2029\u202F\u205Fa\u3000", "a"},
      {"inner_white_space_kept", " a b\u3000c ", "a b\u3000c"},
      {"zero_width_space_is_not_white_space", "\u200Ba\u200B", "\u200Ba\u200B"},
      {"byte_order_mark_is_not_white_space", "\uFEFFa", "\uFEFFa"},
      {"nul_is_not_white_space", std::string("\0a", 2), std::string("\0a", 2)},
      {"overlong_blank_is_not_white_space", "\xC0\xA0" "a", "\xC0\xA0" "a"},
      {"trimming_stops_at_invalid_bytes", " \xFF a \xFF ", "\xFF a \xFF"},
      {"cut_sequence_at_the_end", "a \xE3\x80", "a \xE3\x80"},
  };
}

class TrimTest : public ::testing::TestWithParam<TrimCase> {};

TEST_P(TrimTest, TrimsUnicodeWhiteSpace) { EXPECT_EQ(trim_white_space(GetParam().text), GetParam().trimmed); }

INSTANTIATE_TEST_SUITE_P(Texts, TrimTest, ::testing::ValuesIn(trim_cases()),
                         [](const auto& info) { return info.param.name; });

TEST(Utf8Test, TellsWellFormedFromMalformed) {
  const std::pair<std::string, bool> cases[] = {
      {"", true},
      {"mds.fidoalliance.org", true},
      {"m\xC3\xA9tadonn\xC3\xA9" "es", true},
      {"\xF0\x9F\x94\x91", true},
      {"\xF4\x8F\xBF\xBF", true},
      {"\xE9", false},
      {"\xC0\xAE", false},
      {"\xE0\x80\xAE", false},
      {"\xED\xA0\x80", false},
      {"\xF4\x90\x80\x80", false},
      {"\xF0\x9F\x94", false},
      {"\x80", false},
      {"\xF8\x88\x80\x80\x80", false},
  };
  for (const auto& [bytes, valid] : cases) EXPECT_EQ(is_valid_utf8(bytes), valid) << testing::PrintToString(bytes);
}

TEST(OutsideTextTest, EscapesEveryControlCharacterAndRepairsUtf8) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain /home/a b.json", "plain /home/a b.json"},
      {std::string("a\0b", 3), "a\\x00b"},
      {"line\nforged [ERROR] line", "line\\nforged [ERROR] line"},
      {"\r\t\x1B[31m\x7F", "\\r\\t\\x1B[31m\\x7F"},
      {"c1 \xC2\x85 next", "c1 \\u0085 next"},
      {"\xC2\xA0\u3000\u65E5\xF0\x9F\x94\x91", "\xC2\xA0\u3000\u65E5\xF0\x9F\x94\x91"},
      {"bad \xFF byte", "bad \xEF\xBF\xBD byte"},
  };
  for (const auto& [text, escaped] : cases) EXPECT_EQ(escape_control_characters(text), escaped) << testing::PrintToString(text);
}

TEST(OutsideTextTest, QuotesAShortPrefixAndMarksTheCut) {
  EXPECT_EQ(quoted_prefix("short"), "short");
  EXPECT_EQ(quoted_prefix(std::string(200, 'x')), std::string(200, 'x'));
  EXPECT_EQ(quoted_prefix(std::string(1 << 20, 'x')), std::string(200, 'x') + "…");
  // Characters, not bytes: a cut never splits a character.
  std::string japanese;
  for (int i = 0; i < 300; ++i) japanese += "\u9375";
  std::string expected;
  for (int i = 0; i < 200; ++i) expected += "\u9375";
  EXPECT_EQ(quoted_prefix(japanese), expected + "…");
  EXPECT_EQ(quoted_prefix("ab\ncd", 3), "ab\\n…");
}

}  // namespace
}  // namespace qvd
