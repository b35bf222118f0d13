#pragma once
// Reading the RFC 3339 date-times the ledger keeps ("2024-05-01T09:30:00.25+09:00") as the
// instants they name, for showing them in local time and for telling which of two is later.
// The form is strict: four-digit year, two-digit month, day, hour, minute and second, "T", "t"
// or a space between date and time, an optional fraction of at least one digit, then "Z", "z"
// or a "+HH:MM" / "-HH:MM" offset; nothing may stand around it. The date must exist; a second
// of 60 (a leap second) reads as the first second of the next minute. Digits of a fraction
// beyond the ninth are dropped. Every year from 0000 to 9999 is in range, which a nanosecond
// time point of the system clock (about 1678 to 2262) is not.

#include <chrono>
#include <compare>
#include <optional>
#include <string_view>

namespace zo::support {

struct Instant {
  std::chrono::sys_seconds second;    // the whole second, in UTC, the instant lies in
  std::chrono::nanoseconds fraction;  // 0 to 999,999,999 into it

  auto operator<=>(const Instant&) const = default;
};

std::optional<Instant> read_rfc3339(std::string_view text);

}  // namespace zo::support
