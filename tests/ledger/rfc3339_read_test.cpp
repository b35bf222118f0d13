// Reading RFC 3339 date-times as instants: the forms the ledger meets (its own "+00:00" times,
// "Z", other offsets, fractions of any length, the three separators), and the texts that are
// no RFC 3339 at all.

#include "support/rfc3339_read.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zo::support {
namespace {

using namespace std::chrono;

// Checks read_rfc3339, whose result is empty for a refused text. The helper at builds the expected
// Instant from UTC calendar parts, as whole seconds plus a separate count of nanoseconds, and the
// tests compare instants for equality, for order and for absence.
Instant at(int year, unsigned month, unsigned day, int hour, int minute, int second, std::int64_t nanos = 0) {
  return Instant{sys_days(std::chrono::year(year) / month / day) + hours(hour) + minutes(minute) + seconds(second),
                 nanoseconds(nanos)};
}

struct ReadCase {
  std::string text;
  Instant instant;
};

TEST(Rfc3339Read, DateTimesReadAsTheirInstants) {
  // Offsets are subtracted: 19:30 at -04:30 is midnight UTC of the next day, and year 0 at +00:01
  // falls back into year -1. Second 60 becomes the first second of the next minute. Nine fraction
  // digits are kept, so .1234567891234 gives 123,456,789 ns. Before 1970 the fraction still counts
  // forward from its second: 59 plus 500,000,000 ns.
  const std::vector<ReadCase> cases = {
      {"2024-01-01T00:00:00+00:00", at(2024, 1, 1, 0, 0, 0)},
      {"2024-01-01T00:00:00Z", at(2024, 1, 1, 0, 0, 0)},
      {"2024-01-01t00:00:00z", at(2024, 1, 1, 0, 0, 0)},
      {"2024-01-01 09:00:00+09:00", at(2024, 1, 1, 0, 0, 0)},
      {"2023-12-31T19:30:00-04:30", at(2024, 1, 1, 0, 0, 0)},
      {"2024-06-30T23:59:59.999+02:00", at(2024, 6, 30, 21, 59, 59, 999'000'000)},
      {"2026-01-02T03:04:05.123456700+00:00", at(2026, 1, 2, 3, 4, 5, 123'456'700)},
      {"2026-01-02T03:04:05.1234567891234+00:00", at(2026, 1, 2, 3, 4, 5, 123'456'789)},
      {"2024-02-29T12:00:00+00:00", at(2024, 2, 29, 12, 0, 0)},
      {"2016-12-31T23:59:60Z", at(2017, 1, 1, 0, 0, 0)},
      {"1969-12-31T23:59:59.5Z", at(1969, 12, 31, 23, 59, 59, 500'000'000)},
      {"0000-01-01T00:00:00Z", at(0, 1, 1, 0, 0, 0)},
      {"0000-01-01T00:00:00+00:01", at(-1, 12, 31, 23, 59, 0)},
      {"9999-12-31T23:59:59+23:59", at(9999, 12, 31, 0, 0, 59)},
  };
  for (const ReadCase& row : cases) {
    const auto read = read_rfc3339(row.text);
    // Must stop the test here, because the next line dereferences the optional.
    ASSERT_TRUE(read.has_value()) << row.text;
    EXPECT_EQ(*read, row.instant) << row.text;
  }
}

TEST(Rfc3339Read, InstantsCompareByTheirSecondThenTheirFraction) {
  // In UTC these are 00:00:00.9, 00:00:01.1 and 00:00:01.100. The earlier one has the larger
  // fraction, so comparing fractions before seconds would reverse the order.
  const auto earlier = read_rfc3339("2024-01-01T09:00:00.9+09:00");
  const auto later = read_rfc3339("2024-01-01T00:00:01.1Z");
  const auto same = read_rfc3339("2024-01-01T01:00:01.100+01:00");
  ASSERT_TRUE(earlier && later && same);
  EXPECT_LT(*earlier, *later);
  EXPECT_EQ(*later, *same);
}

TEST(Rfc3339Read, OtherTextsAreRefused) {
  // Near misses of accepted forms: second 61 where 60 passes, 29 February outside a leap year, an
  // offset without its colon, a point with no digits after it. Surrounding blanks are not trimmed,
  // and full-width digits are not digits here.
  const std::vector<std::string> refused = {
      "",
      "not a time",
      "2024-01-01",
      "2024-01-01T00:00:00",
      "2024-01-01T00:00+00:00",
      "2024-1-01T00:00:00Z",
      "24-01-01T00:00:00Z",
      "2024-01-01_00:00:00Z",
      "2024-01-01T00:00:00.Z",
      "2024-01-01T00:00:00+0000",
      "2024-01-01T00:00:00+00",
      "2024-01-01T00:00:00+24:00",
      "2024-01-01T00:00:00+00:60",
      "2024-01-01T24:00:00Z",
      "2024-01-01T00:60:00Z",
      "2024-01-01T00:00:61Z",
      "2023-02-29T00:00:00Z",
      "2024-13-01T00:00:00Z",
      "2024-00-01T00:00:00Z",
      "2024-04-31T00:00:00Z",
      " 2024-01-01T00:00:00Z",
      "2024-01-01T00:00:00Z ",
      "2024-01-01T00:00:00ZZ",
      "+2024-01-01T00:00:00Z",
      "２０２４-01-01T00:00:00Z",
  };
  for (const std::string& text : refused) EXPECT_FALSE(read_rfc3339(text).has_value()) << text;
}

}  // namespace
}  // namespace zo::support
