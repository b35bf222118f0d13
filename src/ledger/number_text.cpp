/*
 * Splits a double into sign, shortest digits and decimal point position, then lays the digits out
 * as text. Both public functions deal with non-finite values first, because shortest_digits
 * expects an exponent in what std::to_chars writes. The sign is put in front at the end, so the
 * layout helpers see only digits and point.
 */
#include "ledger/number_text.hpp"

#include <charconv>
#include <cmath>
#include <string_view>

namespace zo::ledger {
namespace {

// A finite double as its shortest digits: value = sign digits × 10^(point - digits.size()),
// `point` being where the decimal point falls after the first `point` digits.
struct ShortestDigits {
  bool negative = false;
  std::string digits;
  // 1234.5 has digits 12345 and point 4; 0.001 has digit 1 and point -2.
  int point = 0;
};

ShortestDigits shortest_digits(double value) {
  // The shortest scientific form of a double has at most 24 characters, so the call cannot run out
  // of room.
  char buffer[64];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string_view text(buffer, static_cast<std::size_t>(written.ptr - buffer));  // "-1.2345e+06"
  ShortestDigits shortest;
  std::size_t at = 0;
  if (text[at] == '-') {
    shortest.negative = true;
    ++at;
  }
  const std::size_t exponent_mark = text.find('e', at);
  for (; at < exponent_mark; ++at) {
    if (text[at] != '.') shortest.digits += text[at];
  }
  int exponent = 0;
  const std::string_view exponent_text = text.substr(exponent_mark + 1);
  // std::from_chars accepts a minus but no plus, so a plus is stepped over.
  std::from_chars(exponent_text.data() + (exponent_text[0] == '+' ? 1 : 0), exponent_text.data() + exponent_text.size(),
                  exponent);
  // Scientific form has one digit before its point, hence the one added.
  shortest.point = exponent + 1;
  return shortest;
}

// "0." followed by zeros and the digits, for a value below 1.
std::string below_one(const ShortestDigits& shortest) {
  // For 0.001 the point is -2, which gives two zeros before the 1.
  return "0." + std::string(static_cast<std::size_t>(-shortest.point), '0') + shortest.digits;
}

// The digits with the point after the first `point` of them, for a value that has a fraction.
std::string with_point_inside(const ShortestDigits& shortest) {
  const auto point = static_cast<std::size_t>(shortest.point);
  return shortest.digits.substr(0, point) + "." + shortest.digits.substr(point);
}

std::string whole(const ShortestDigits& shortest) {
  // Needs point to be at least the number of digits, or the unsigned subtraction wraps. 1200 has
  // digits 12 and point 4, so two zeros follow.
  return shortest.digits + std::string(static_cast<std::size_t>(shortest.point) - shortest.digits.size(), '0');
}

std::string exponent_form(const ShortestDigits& shortest) {
  std::string text = shortest.digits.substr(0, 1);
  if (shortest.digits.size() > 1) text += "." + shortest.digits.substr(1);
  return text + "e" + std::to_string(shortest.point - 1);
}

}  // namespace

std::string json_float_text(double value) {
  if (!std::isfinite(value)) return "null";
  const ShortestDigits shortest = shortest_digits(value);
  const int size = static_cast<int>(shortest.digits.size());
  std::string text;
  // The limits are on point, one above the exponent: 1e16 has point 17 and takes the exponent
  // form, while 1e-5 has point -4 and stays positional.
  if (shortest.point >= size && shortest.point <= 16) {
    text = whole(shortest) + ".0";
  } else if (shortest.point > 0 && shortest.point <= 16) {
    text = with_point_inside(shortest);
  } else if (shortest.point > -5 && shortest.point <= 0) {
    text = below_one(shortest);
  } else {
    text = exponent_form(shortest);
  }
  return shortest.negative ? "-" + text : text;
}

std::string plain_decimal_text(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  const ShortestDigits shortest = shortest_digits(value);
  const int size = static_cast<int>(shortest.digits.size());
  std::string text;
  // No upper limit here, so a large value gets all its zeros.
  if (shortest.point >= size) {
    text = whole(shortest);
  } else if (shortest.point > 0) {
    text = with_point_inside(shortest);
  } else {
    text = below_one(shortest);
  }
  return shortest.negative ? "-" + text : text;
}

}  // namespace zo::ledger
