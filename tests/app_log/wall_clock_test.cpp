// The real clock writes local time: the time zone's offset shows in the calendar fields.

#include <array>
#include <string>

#include <gtest/gtest.h>

#include "app_log/time_zone.hpp"
#include "app_log/wall_clock.hpp"

namespace zo::app_log {
namespace {

using namespace std::chrono_literals;

TEST(LocalWallClockTest, ReadsTheCalendarInTheLocalTimeZone) {
  const struct {
    const char* zone;
    CalendarTime expected;
  } cases[] = {
      {"UTC0", {2024, 12, 31, 23, 30, 5}},
      {"JST-9", {2025, 1, 1, 8, 30, 5}},     // nine hours ahead: the next day and year
      {"EST5", {2024, 12, 31, 18, 30, 5}},   // five hours behind
  };
  const auto moment = std::chrono::sys_days{std::chrono::year{2024} / 12 / 31} + 23h + 30min + 5s;
  const auto clock = local_wall_clock();
  for (const auto& c : cases) {
    const zo::testing::ScopedTimeZone zone(c.zone);
    const CalendarTime at = clock->calendar(moment);
    EXPECT_EQ((std::array{at.year, at.month, at.day, at.hour, at.minute, at.second}),
              (std::array{c.expected.year, c.expected.month, c.expected.day, c.expected.hour, c.expected.minute,
                          c.expected.second}))
        << c.zone;
  }
}

}  // namespace
}  // namespace zo::app_log
