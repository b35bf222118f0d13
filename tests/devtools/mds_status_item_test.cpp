// The health check's metadata item, from what the stored metadata says about the key's model,
// and the overall rating formed again around it.

#include <gtest/gtest.h>

#include <functional>

#include "devtools/mds_status_item.hpp"

namespace {

using qvd::HealthCheckLevel;
using zo::devtools::apply_mds_status;
using zo::devtools::mds_status_item;
using zo::mds::MdsLookupResult;
using zo::mds::StatusReport;

// entry is a function rather than a value so that a row can start from certified() and change a
// few members in place. An empty optional from it stands for a key with no stored metadata. detail
// is compared as an optional, so nullopt demands an item without a detail, not one with an empty
// text.
struct MdsCase {
  const char* name;
  std::function<std::optional<MdsLookupResult>()> entry;
  HealthCheckLevel level;
  std::string code;
  std::optional<std::string> detail;
};

// The notice, update and not-certified rows build on this, so their expected codes also show that
// those findings go ahead of a certification level, which alone gives mdsCertified.
MdsLookupResult certified() { return MdsLookupResult{.certification = "FIDO_CERTIFIED_L1"}; }

class MdsStatus : public testing::TestWithParam<MdsCase> {};

TEST_P(MdsStatus, TakesTheFirstMatchingRow) {
  const auto item = mds_status_item(GetParam().entry());
  EXPECT_EQ(item.id, "mdsStatus");
  EXPECT_EQ(item.level, GetParam().level);
  EXPECT_EQ(item.code, GetParam().code);
  EXPECT_EQ(item.detail, GetParam().detail);
  EXPECT_EQ(item.value, std::nullopt);
  EXPECT_EQ(item.record_id, std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Table, MdsStatus,
    testing::Values(
        MdsCase{"no_entry", [] { return std::nullopt; }, HealthCheckLevel::skipped, "mdsNotAvailable", std::nullopt},
        MdsCase{"one_notice",
                [] {
                  auto entry = certified();
                  entry.security_notices = {StatusReport{.status = "USER_VERIFICATION_BYPASS"}};
                  // Set along with the notice: the row still expects mdsSecurityNotice, so notices
                  // are looked at before an available update.
                  entry.update_available = true;
                  return std::optional(entry);
                },
                HealthCheckLevel::action, "mdsSecurityNotice", "USER_VERIFICATION_BYPASS"},
        MdsCase{"two_notices_in_order",
                [] {
                  auto entry = certified();
                  // Joined with a comma and a space in stored order. Alphabetical order would put
                  // ATTESTATION_KEY_COMPROMISE first, so a sort would fail this row.
                  entry.security_notices = {StatusReport{.status = "REVOKED"},
                                            StatusReport{.status = "ATTESTATION_KEY_COMPROMISE"}};
                  return std::optional(entry);
                },
                HealthCheckLevel::action, "mdsSecurityNotice", "REVOKED, ATTESTATION_KEY_COMPROMISE"},
        MdsCase{"update_before_not_certified",
                [] {
                  auto entry = certified();
                  entry.update_available = true;
                  // Both flags lead to the level warn, so it is the code that tells which one was
                  // taken: the update.
                  entry.not_certified = true;
                  return std::optional(entry);
                },
                HealthCheckLevel::warn, "mdsUpdateAvailable", std::nullopt},
        MdsCase{"not_certified",
                [] {
                  auto entry = certified();
                  entry.not_certified = true;
                  return std::optional(entry);
                },
                HealthCheckLevel::warn, "mdsNotCertified", std::nullopt},
        MdsCase{"no_certification", [] { return std::optional(MdsLookupResult{}); }, HealthCheckLevel::ok, "mdsOk",
                std::nullopt},
        MdsCase{"certified", [] { return std::optional(certified()); }, HealthCheckLevel::ok, "mdsCertified",
                "FIDO_CERTIFIED_L1"}),
    [](const testing::TestParamInfo<MdsCase>& info) { return std::string(info.param.name); });

// The metadata item stands at index 1 with a neighbour on both sides, so appending a new item or
// moving it would show. The rating is ok although one item is skipped and another is at recommend:
// neither level raises it.
qvd::HealthCheckReportDto report_rated_ok() {
  qvd::HealthCheckReportDto report{
      .items = {qvd::health_check_item("pin", HealthCheckLevel::ok, "pinOk"),
                qvd::health_check_item("mdsStatus", HealthCheckLevel::skipped, "mdsNotAvailable"),
                qvd::health_check_item("ledgerStatus", HealthCheckLevel::recommend, "ledgerEmpty")}};
  report.overall = qvd::overall_health_level(report.items);
  return report;
}

TEST(ApplyMdsStatus, ANoticeRaisesTheOverallRatingAndTheItemKeepsItsPlace) {
  auto report = report_rated_ok();
  auto entry = certified();
  entry.security_notices = {StatusReport{.status = "REVOKED"}};
  apply_mds_status(report, entry);
  EXPECT_EQ(report.overall, HealthCheckLevel::action);
  // Still three items: the metadata item was replaced, not added. A wrong size ends the test here,
  // before items[1] is read.
  ASSERT_EQ(report.items.size(), 3u);
  EXPECT_EQ(report.items[1].code, "mdsSecurityNotice");
}

TEST(ApplyMdsStatus, NoMetadataLeavesTheRatingAsItWas) {
  auto report = report_rated_ok();
  // The item is formed as skipped with the same code as before, so the rating comes out as ok once
  // more.
  apply_mds_status(report, std::nullopt);
  EXPECT_EQ(report.overall, HealthCheckLevel::ok);
  EXPECT_EQ(report.items[1].code, "mdsNotAvailable");
}

}  // namespace
