// Paths and names from outside are refused when they hold a control character: the same
// characters the log escapes, and no byte of an ordinary character mistaken for one.

#include <string>

#include <gtest/gtest.h>

#include "qvd/text.hpp"

namespace qvd {
namespace {

struct ControlCase {
  std::string text;
  bool has_control;
};

TEST(ControlCharactersTest, FindsC0DelAndC1ControlsOnly) {
  const ControlCase kCases[] = {
      {"", false},
      {"/home/user/certificate.pdf", false},
      {"/home/user/証明書 ā ÿ \u00A0\u2028.pdf", false},  // ā is C4 81: 81 continues it
      {"\xC2\xA0", false},                               // no-break space, not a C1 control
      {"\x80\x9F", false},                               // stray continuation bytes
      {std::string("/tmp/a\0b.pdf", 12), true},
      {"/tmp/a\nb.pdf", true},
      {"\t", true},
      {"\x1F", true},
      {"a\x7F", true},
      {"a\u0085b", true},
      {"\u009F", true},
      {"\u0080", true},
  };
  for (const ControlCase& c : kCases) {
    EXPECT_EQ(has_control_characters(c.text), c.has_control) << escape_control_characters(c.text);
    // Exactly what the log would have to escape.
    EXPECT_EQ(escape_control_characters(c.text) != to_valid_utf8(c.text), c.has_control) << escape_control_characters(c.text);
  }
}

}  // namespace
}  // namespace qvd
