/*
 * Parses a date-time by eating a view from the front: each helper gets the view by reference,
 * removes what it matched and answers a value, so the calls must keep the written order of date,
 * separator, clock time, fraction and offset. A helper that answers nothing ends the read, and
 * what was already removed stays removed. The entry point works on its own copy of the view and
 * accepts only when that copy ends up empty.
 */
#include "support/rfc3339_read.hpp"

namespace zo::support {
namespace {

using namespace std::chrono;

// Moves past `digits` ASCII digits at the front of `text` and answers their value.
std::optional<int> take_digits(std::string_view& text, std::size_t digits) {
  // Checked first so the loop cannot index past the end; on failure here or at a non-digit nothing
  // is removed.
  if (text.size() < digits) return std::nullopt;
  int value = 0;
  for (std::size_t index = 0; index < digits; ++index) {
    const char digit = text[index];
    if (digit < '0' || digit > '9') return std::nullopt;
    value = value * 10 + (digit - '0');
  }
  text.remove_prefix(digits);
  return value;
}

// On false nothing is removed, so a caller can use it to test for an optional part.
bool take(std::string_view& text, std::string_view one_of) {
  if (text.empty() || one_of.find(text.front()) == std::string_view::npos) return false;
  text.remove_prefix(1);
  return true;
}

std::optional<sys_days> take_date(std::string_view& text) {
  const auto year = take_digits(text, 4);
  if (!year || !take(text, "-")) return std::nullopt;
  const auto month = take_digits(text, 2);
  if (!month || !take(text, "-")) return std::nullopt;
  const auto day = take_digits(text, 2);
  if (!day) return std::nullopt;
  const year_month_day date{std::chrono::year(*year), std::chrono::month(static_cast<unsigned>(*month)),
                            std::chrono::day(static_cast<unsigned>(*day))};
  // Two digits can still say month 13, or day 30 in February; the conversion to sys_days needs a
  // date that exists.
  if (!date.ok()) return std::nullopt;
  return sys_days(date);
}

std::optional<seconds> take_clock_time(std::string_view& text) {
  const auto hour = take_digits(text, 2);
  if (!hour || *hour > 23 || !take(text, ":")) return std::nullopt;
  const auto minute = take_digits(text, 2);
  if (!minute || *minute > 59 || !take(text, ":")) return std::nullopt;
  const auto second = take_digits(text, 2);
  if (!second || *second > 60) return std::nullopt;
  // 23:59:60 sums to 86,400 seconds and so carries into midnight of the next day.
  return hours(*hour) + minutes(*minute) + seconds(*second);
}

// The fraction after a point, when there is one.
std::optional<nanoseconds> take_fraction(std::string_view& text) {
  if (!take(text, ".")) return nanoseconds(0);
  std::size_t digits = 0;
  std::int64_t nanos = 0;
  while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') {
    if (digits < 9) nanos = nanos * 10 + (text[digits] - '0');
    ++digits;
  }
  if (digits == 0) return std::nullopt;
  // ".25" leaves nanos at 25 after two digits; seven more tenfold steps make it 250,000,000.
  for (std::size_t shown = digits; shown < 9; ++shown) nanos *= 10;
  text.remove_prefix(digits);
  return nanoseconds(nanos);
}

// How far the written time is ahead of UTC.
std::optional<minutes> take_offset(std::string_view& text) {
  if (take(text, "Zz")) return minutes(0);
  const bool behind = !text.empty() && text.front() == '-';
  if (!take(text, "+-")) return std::nullopt;
  const auto hour = take_digits(text, 2);
  if (!hour || *hour > 23 || !take(text, ":")) return std::nullopt;
  const auto minute = take_digits(text, 2);
  if (!minute || *minute > 59) return std::nullopt;
  const minutes offset = hours(*hour) + minutes(*minute);
  return behind ? -offset : offset;
}

}  // namespace

std::optional<Instant> read_rfc3339(std::string_view text) {
  const auto date = take_date(text);
  if (!date || !take(text, "Tt ")) return std::nullopt;
  const auto clock_time = take_clock_time(text);
  if (!clock_time) return std::nullopt;
  const auto fraction = take_fraction(text);
  if (!fraction) return std::nullopt;
  const auto offset = take_offset(text);
  if (!offset || !text.empty()) return std::nullopt;
  // Local time minus its lead gives UTC: 09:30 at +09:00 becomes 00:30, and a negative offset is
  // added back.
  return Instant{sys_seconds(*date) + *clock_time - *offset, *fraction};
}

}  // namespace zo::support
