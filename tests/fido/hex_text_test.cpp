// Hexadecimal credential ids: what the passkey answers write, what deletion accepts, and ids
// compared across letter case.

#include "fido/hex_text.hpp"

#include <gtest/gtest.h>

namespace qvd::fido {
namespace {

TEST(HexText, WritesTwoLowerCaseDigitsPerByte) {
  EXPECT_EQ(to_hex(std::vector<std::uint8_t>{0x0A, 0xFF}), "0aff");
  EXPECT_EQ(to_hex(std::vector<std::uint8_t>{}), "");
}

TEST(HexText, ReadsDigitsOfEitherCase) {
  struct Case {
    std::string_view text;
    std::vector<std::uint8_t> bytes;
  };
  const Case cases[] = {{"", {}}, {"0aff", {0x0A, 0xFF}}, {"0AFF", {0x0A, 0xFF}}, {"aBcD09", {0xAB, 0xCD, 0x09}}};
  for (const Case& c : cases) {
    auto bytes = from_hex(c.text);
    ASSERT_TRUE(bytes.ok()) << c.text << ": " << bytes.error();
    EXPECT_EQ(*bytes, c.bytes) << c.text;
  }
}

TEST(HexText, SameIdInEitherCase) {
  struct Case {
    std::string_view left;
    std::string_view right;
    bool same;
  };
  const Case cases[] = {{"", "", true},          {"0aff", "0AFF", true}, {"aBcD", "AbCd", true},
                        {"0aff", "0afe", false}, {"0aff", "0af", false}, {"g0", "G0", true},
                        {"\xC3\xA9", "\xC3\x89", false}};
  for (const Case& c : cases) EXPECT_EQ(same_hex(c.left, c.right), c.same) << c.left << " / " << c.right;
}

TEST(HexText, DescribesWhatIsWrong) {
  struct Case {
    std::string_view text;
    std::string_view description;
  };
  const Case cases[] = {
      {"abc", "Odd number of digits"},
      {"zz", "Invalid character 'z' at position 0"},
      {"0a z", "Invalid character ' ' at position 2"},
      {"0a:ff", "Invalid character ':' at position 2"},
      {"0aé1", "Invalid character 'é' at position 2"},
      {"zzz", "Invalid character 'z' at position 0"},
      // Control characters are named escaped, so the text stays one clean line.
      {"0a\n", "Invalid character '\\n' at position 2"},
      {std::string_view("\0", 1), "Invalid character '\\x00' at position 0"},
      {"0a\xC2\x85", "Invalid character '\\u0085' at position 2"},
      {"0a\xFF", "Invalid character '\xEF\xBF\xBD' at position 2"},
  };
  // A long run of continuation bytes is not one character: at most four bytes are named.
  const std::string long_run = "0a\xC3" + std::string(3000, '\x80');
  EXPECT_EQ(from_hex(long_run).error(), "Invalid character '\xC3\x80\xEF\xBF\xBD\xEF\xBF\xBD' at position 2");
  for (const Case& c : cases) {
    auto bytes = from_hex(c.text);
    ASSERT_FALSE(bytes.ok()) << c.text;
    EXPECT_EQ(bytes.error(), c.description) << c.text;
  }
}

}  // namespace
}  // namespace qvd::fido
