// Stored times as the CSV shows them: the instant in the computer's zone by the rules of that
// date, summer time included, without fraction or offset; no cell for what is not RFC 3339.

#include "ledger/local_time_text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app_log/time_zone.hpp"

namespace zo::ledger {
namespace {

struct LocalCase {
  const char* zone;
  std::string stored;
  std::string shown;
};

TEST(LocalTimeText, InstantsAreShownInTheLocalZoneOfTheirDate) {
  const std::vector<LocalCase> cases = {
      {"Asia/Tokyo", "2024-01-01T00:00:00+00:00", "2024-01-01 09:00:00"},
      {"Asia/Tokyo", "2024-06-30T23:59:59.999+02:00", "2024-07-01 06:59:59"},
      {"Asia/Tokyo", "2023-12-31 15:00:00Z", "2024-01-01 00:00:00"},
      {"Europe/Berlin", "2024-01-15T12:00:00+00:00", "2024-01-15 13:00:00"},
      {"Europe/Berlin", "2024-07-15T12:00:00+00:00", "2024-07-15 14:00:00"},
      {"Europe/Berlin", "2024-03-31T00:59:59Z", "2024-03-31 01:59:59"},
      {"Europe/Berlin", "2024-03-31T01:00:00Z", "2024-03-31 03:00:00"},
      {"UTC", "1969-12-31T23:59:59.5Z", "1969-12-31 23:59:59"},
      {"UTC", "0999-05-06T07:08:09Z", "0999-05-06 07:08:09"},
      {"Asia/Tokyo", "not a time", ""},
      {"Asia/Tokyo", "", ""},
      {"Asia/Tokyo", "2024-01-01", ""},
  };
  for (const LocalCase& row : cases) {
    const zo::testing::ScopedTimeZone zone(row.zone);
    EXPECT_EQ(local_time_text(row.stored), row.shown) << row.zone << " " << row.stored;
  }
}

}  // namespace
}  // namespace zo::ledger
