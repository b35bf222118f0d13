/*
 * Decides whether a text is a real calendar date by consuming it from the front. The taking
 * helpers receive the view by reference and cut off what they have read, so their order is the
 * format, and an empty remainder shows that nothing follows the day. Ranges are checked once all
 * three numbers are known, since the last valid day depends on year and month.
 */
#include "ledger/calendar_date.hpp"

#include <cstdint>
#include <optional>

#include "qvd/text.hpp"

namespace zo::ledger {
namespace {

constexpr std::int64_t kFirstYear = -262143;
constexpr std::int64_t kLastYear = 262142;

void skip_white_space(std::string_view& text) {
  const std::string_view trimmed = qvd::trim_white_space(text);
  // Only the front is cut, by the offset of the trimmed view; trailing white space stays, so a
  // text with a space after the day is still refused.
  text = trimmed.empty() ? std::string_view() : text.substr(static_cast<std::size_t>(trimmed.data() - text.data()));
}

// Reads `min_digits` to `max_digits` ASCII digits at the very front of `text` and moves `text`
// past them.
std::optional<std::int64_t> take_digits(std::string_view& text, std::size_t min_digits, std::size_t max_digits) {
  std::int64_t value = 0;
  std::size_t digits = 0;
  while (digits < text.size() && digits < max_digits && text[digits] >= '0' && text[digits] <= '9') {
    value = value * 10 + (text[digits] - '0');
    // Stopping here keeps an endless run of digits from overflowing. The limit is 262143, one
    // above the last year, because the sign is applied later and -262143 is valid.
    if (value > kLastYear + 1) return std::nullopt;  // beyond every field's range
    ++digits;
  }
  if (digits < min_digits) return std::nullopt;
  text.remove_prefix(digits);
  return value;
}

// A month or a day, which white space may stand before.
std::optional<std::int64_t> take_number(std::string_view& text, std::size_t min_digits, std::size_t max_digits) {
  skip_white_space(text);
  return take_digits(text, min_digits, max_digits);
}

std::optional<std::int64_t> take_year(std::string_view& text) {
  skip_white_space(text);
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    const bool negative = text.front() == '-';
    text.remove_prefix(1);
    // No white space is skipped after the sign, so "+ 2026" finds no digit and fails.
    const std::optional<std::int64_t> year = take_digits(text, 1, SIZE_MAX);
    if (!year) return std::nullopt;
    return negative ? -*year : *year;
  }
  // At most four digits are taken: "20260-01-01" leaves "0-01-01", where take_hyphen then fails.
  return take_digits(text, 1, 4);
}

// The proleptic Gregorian calendar, year 0 included (a leap year).
bool is_leap_year(std::int64_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

std::int64_t days_in_month(std::int64_t year, std::int64_t month) {
  constexpr std::int64_t kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && is_leap_year(year) ? 29 : kDays[month - 1];
}

bool take_hyphen(std::string_view& text) {
  if (text.empty() || text.front() != '-') return false;
  text.remove_prefix(1);
  return true;
}

}  // namespace

bool is_calendar_date(std::string_view text) {
  const std::optional<std::int64_t> year = take_year(text);
  if (!year || !take_hyphen(text)) return false;
  const std::optional<std::int64_t> month = take_number(text, 1, 2);
  if (!month || !take_hyphen(text)) return false;
  const std::optional<std::int64_t> day = take_number(text, 1, 2);
  if (!day || !text.empty()) return false;
  // The month must be known to be 1 to 12 before days_in_month uses it as an array index.
  if (*year < kFirstYear || *year > kLastYear || *month < 1 || *month > 12) return false;
  return *day >= 1 && *day <= days_in_month(*year, *month);
}

}  // namespace zo::ledger
