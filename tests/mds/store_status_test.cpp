// The status summary: staleness by the byte order of the date texts, the legal header's empty
// text shown as null, and the reply's members.

#include <gtest/gtest.h>

#include "mds/status.hpp"
#include "support/utc_time.hpp"
#include "store_test_service.hpp"

namespace zo::mds {
namespace {

struct StaleCase {
  std::string next_update;
  std::string today;
  bool stale;
};

TEST(StoreStatus, StaleWhenTheNextUpdateSortsBeforeToday) {
  const StaleCase cases[] = {
      {"2024-05-01", "2024-05-02", true},  {"2024-05-01", "2024-05-01", false}, {"2024-05-03", "2024-05-02", false},
      {"", "2024-05-02", false},           {"2024-05", "2024-05-02", true},     {"2024-05-01x", "2024-05-01", false},
      {"2023-12-31", "2024-01-01", true},
  };
  for (const StaleCase& c : cases) {
    const MdsCache cache{.no = 1, .next_update = c.next_update};
    EXPECT_EQ(build_mds_status(&cache, c.today).is_stale, c.stale) << c.next_update << " vs " << c.today;
  }
}

TEST(StoreStatus, CopiesTheCacheAndCountsItsEntries) {
  MdsCache cache{.legal_header = "Legal", .no = 42, .next_update = "2024-06-01", .fetched_at = "2024-05-01T00:00:00+00:00"};
  cache.entries.emplace("a", MdsCacheEntry{});
  cache.entries.emplace("b", MdsCacheEntry{});
  EXPECT_EQ(to_json(build_mds_status(&cache, "2024-05-02")).dump(),
            R"({"available":true,"no":42,"nextUpdate":"2024-06-01","fetchedAt":"2024-05-01T00:00:00+00:00",)"
            R"("entryCount":2,"isStale":false,"legalHeader":"Legal"})");
}

TEST(StoreStatus, AnEmptyLegalHeaderOrNextUpdateStaysAsTheStatusSaysIt) {
  const MdsCache cache{.legal_header = "", .no = 0, .next_update = "", .fetched_at = "f"};
  EXPECT_EQ(to_json(build_mds_status(&cache, "2024-05-02")).dump(),
            R"({"available":true,"no":0,"nextUpdate":"","fetchedAt":"f","entryCount":0,"isStale":false,"legalHeader":null})");
}

TEST(StoreStatus, TodayIsTheUtcDate) {
  using namespace std::chrono_literals;
  const auto midnight = std::chrono::sys_days{std::chrono::year{2024} / 5 / 2};
  EXPECT_EQ(support::utc_date(midnight - 1ns), "2024-05-01");
  EXPECT_EQ(support::utc_date(midnight), "2024-05-02");
  EXPECT_EQ(support::utc_date(testing::kMorningOfMay2), "2024-05-02");
}

}  // namespace
}  // namespace zo::mds
