/*
 * Turns a whole text into a double in two steps. A hand-written scan first accepts or refuses the
 * form, and only an accepted text reaches strtod_l, so the extras that function would take
 * (leading white space, hexadecimal digits, a tail it ignores) never get through. The sign comes
 * off before either step and is put back on the result.
 */
#include "ledger/decimal_text.hpp"

#include <locale.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

namespace zo::ledger {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Gives 0 when `from` is at the end of the text, so the place after a closing point may be passed:
// "5." has whole 1 and fraction 0.
std::size_t count_digits(std::string_view text, std::size_t from) {
  std::size_t at = from;
  while (at < text.size() && is_digit(text[at])) ++at;
  return at - from;
}

bool equals_ignoring_case(std::string_view text, std::string_view lower_word) {
  if (text.size() != lower_word.size()) return false;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at] >= 'A' && text[at] <= 'Z' ? static_cast<char>(text[at] - 'A' + 'a') : text[at];
    if (c != lower_word[at]) return false;
  }
  return true;
}

// Digits with an optional point, then an optional exponent, and nothing else.
bool is_decimal(std::string_view text) {
  std::size_t at = 0;
  const std::size_t whole = count_digits(text, at);
  at += whole;
  std::size_t fraction = 0;
  if (at < text.size() && text[at] == '.') {
    fraction = count_digits(text, at + 1);
    at += 1 + fraction;
  }
  // A lone "." or an empty text stops here, and so does ".e5".
  if (whole + fraction == 0) return false;
  if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
    ++at;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) ++at;
    const std::size_t exponent = count_digits(text, at);
    // An exponent mark needs digits after it: "1e" and "1e+" are refused.
    if (exponent == 0) return false;
    at += exponent;
  }
  return at == text.size();
}

// strtod in the "C" locale, whatever locale the process runs in: the point is always '.'.
double parse_c_locale(const std::string& text) {
  static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", locale_t{});
  return strtod_l(text.c_str(), nullptr, c_locale);
}

}  // namespace

std::optional<double> read_decimal_number(std::string_view text) {
  const bool negative = !text.empty() && text.front() == '-';
  // One sign at most is removed, so "+-5" still starts with a sign and fails the scan.
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  double magnitude = 0;
  if (equals_ignoring_case(text, "inf") || equals_ignoring_case(text, "infinity")) {
    magnitude = std::numeric_limits<double>::infinity();
  } else if (equals_ignoring_case(text, "nan")) {
    magnitude = std::numeric_limits<double>::quiet_NaN();
  } else if (is_decimal(text)) {
    // The copy gives strtod_l the terminating null that a view need not have.
    magnitude = parse_c_locale(std::string(text));
  } else {
    return std::nullopt;
  }
  return negative ? -magnitude : magnitude;
}

}  // namespace zo::ledger
