// Fuzzes the hexadecimal reader (credential ids the page names). Whatever reads writes back as
// the same text in lower case; the input's bytes, written, read back to themselves; a refusal
// names the first character that is not a digit (escaped, as outside text always is), or
// an odd count.

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "fido/hex_text.hpp"
#include "qvd/text.hpp"

#include "fuzz_check.hpp"

namespace {

std::string lower_case(std::string_view text) {
  std::string lower(text);
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

bool is_digit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto read = qvd::fido::from_hex(text);
  const bool all_digits = std::ranges::all_of(text, is_digit);
  if (read) {
    FUZZ_CHECK(all_digits && size % 2 == 0 && read->size() == size / 2);
    FUZZ_CHECK(qvd::fido::to_hex(*read) == lower_case(text));
  } else {
    const std::string& reason = read.error();
    // The character quoted is the page's: it must not cut or forge a log line, so the reason is
    // what escaping would leave as it is.
    FUZZ_CHECK(qvd::is_valid_utf8(reason) && !qvd::has_control_characters(reason));
    // It names one character, however long the text: never a run of the page's bytes.
    FUZZ_CHECK(reason.size() <= 80);
    if (all_digits) {
      FUZZ_CHECK(size % 2 == 1 && reason == "Odd number of digits");
    } else {
      const auto first = std::ranges::find_if_not(text, is_digit) - text.begin();
      FUZZ_CHECK(reason.starts_with("Invalid character '") &&
                 reason.ends_with("' at position " + std::to_string(first)));
    }
  }
  const std::span<const std::uint8_t> bytes(data, size);
  const auto round_trip = qvd::fido::from_hex(qvd::fido::to_hex(bytes));
  FUZZ_CHECK(round_trip && std::ranges::equal(*round_trip, bytes));
  return 0;
}
