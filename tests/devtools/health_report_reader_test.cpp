// Reading the device service's report back: what it requires and what it lets be missing.

#include <gtest/gtest.h>

#include "devtools/health_report_reader.hpp"

namespace {

using qvd::Json;
using zo::devtools::read_health_report;

// Builds one valid report and feeds it to read_health_report, first as it is and then with one
// place broken per table row. Its first item carries null for optional members and its second
// leaves them out, so both forms have to be accepted. The broken rows each start from a new copy,
// so they do not affect one another.
Json report() {
  return Json::parse(R"({"overall":"warn","items":[{"id":"pin","level":"warn","code":"pinRetriesLow","value":2,
    "limit":null,"detail":null,"recordId":null},{"id":"liveTest","level":"ok","code":"liveOk"}],
    "productName":"Key","aaguid":"","checkedAt":"2026-01-01T00:00:00+00:00"})");
}

TEST(HealthReportReader, ReadsTheReportAndLetsOptionalItemMembersBeMissing) {
  auto read = read_health_report(report());
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read->overall, qvd::HealthCheckLevel::warn);
  ASSERT_EQ(read->items.size(), 2u);
  EXPECT_EQ(read->items[0].value, 2u);
  EXPECT_EQ(read->items[1].detail, std::nullopt);
  // The written report must come out the same after being parsed and dumped again.
  EXPECT_EQ(qvd::to_json(*read).dump(), Json::parse(qvd::to_json(*read).dump()).dump());
}

struct BrokenCase {
  const char* name;
  const char* pointer;
  // A discarded value marks a member to remove; anything else is written over the old value.
  Json replacement;
  const char* message;
};

class BrokenReport : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenReport, FailsWithTheReadersMessage) {
  Json reply = report();
  const Json::json_pointer at(GetParam().pointer);
  if (GetParam().replacement.is_discarded()) {
    // Removal goes through the parent: "/items/0/code" splits into "/items/0" and the key "code".
    reply[at.parent_pointer()].erase(at.back());
  } else {
    reply[at] = GetParam().replacement;
  }
  auto read = read_health_report(reply);
  ASSERT_FALSE(read.ok());
  EXPECT_NE(read.error().find(GetParam().message), std::string::npos) << read.error();
}

// 4294967296 is 2^32, one more than an unsigned 32-bit value holds. Messages are matched by part,
// so the reader may add text around them.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenReport,
    testing::Values(BrokenCase{"no_checked_at", "/checkedAt", Json::value_t::discarded, "missing field `checkedAt`"},
                    BrokenCase{"unknown_level", "/items/1/level", "fine", "field `level`"},
                    BrokenCase{"no_item_code", "/items/0/code", Json::value_t::discarded, "missing field `code`"},
                    BrokenCase{"value_too_large", "/items/0/value", 4294967296LL, "field `value`"}),
    [](const testing::TestParamInfo<BrokenCase>& info) { return std::string(info.param.name); });

}  // namespace
