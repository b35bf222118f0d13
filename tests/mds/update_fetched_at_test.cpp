// The download moment as mds.json keeps it: RFC 3339 in UTC, "+00:00", and the fewest of 0, 3,
// 6 or 9 fraction digits that hold the time exactly.

#include <gtest/gtest.h>

#include "support/utc_time.hpp"

namespace zo::mds {
namespace {

using namespace std::chrono_literals;

TEST(UpdateFetchedAt, WritesTheFewestExactFractionDigits) {
  const std::chrono::system_clock::time_point second =
      std::chrono::sys_days{std::chrono::year{2024} / 5 / 2} + 9h + 5min + 7s;
  const std::pair<std::chrono::nanoseconds, std::string> cases[] = {
      {0ns, "2024-05-02T09:05:07+00:00"},
      {250ms, "2024-05-02T09:05:07.250+00:00"},
      {1ms, "2024-05-02T09:05:07.001+00:00"},
      {120us, "2024-05-02T09:05:07.000120+00:00"},
      {999999us, "2024-05-02T09:05:07.999999+00:00"},
      {5ns, "2024-05-02T09:05:07.000000005+00:00"},
      {123456789ns, "2024-05-02T09:05:07.123456789+00:00"},
  };
  for (const auto& [fraction, text] : cases) {
    EXPECT_EQ(support::rfc3339_utc(second + std::chrono::duration_cast<std::chrono::system_clock::duration>(fraction)),
              text);
  }
  EXPECT_EQ(support::rfc3339_utc(std::chrono::sys_days{std::chrono::year{1999} / 12 / 31} + 23h + 59min + 59s),
            "1999-12-31T23:59:59+00:00");
}

}  // namespace
}  // namespace zo::mds
