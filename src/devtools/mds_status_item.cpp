/*
 * Turns a metadata lookup into one health check item and puts it into the report. The tests run
 * from most to least serious and the first match decides, so one item stands for the whole entry.
 * The overall level is computed from the finished list.
 */
#include "devtools/mds_status_item.hpp"

#include <algorithm>

namespace zo::devtools {
namespace {

using Level = qvd::HealthCheckLevel;

qvd::HealthCheckItemDto mds_item(Level level, std::string code, std::optional<std::string> detail = std::nullopt) {
  qvd::HealthCheckItemDto item = qvd::health_check_item("mdsStatus", level, std::move(code));
  item.detail = std::move(detail);
  return item;
}

// Joins the statuses in their given order, repeats included: A, B and A give "A, B, A".
std::string joined_statuses(const std::vector<mds::StatusReport>& notices) {
  std::string joined;
  for (const mds::StatusReport& notice : notices) {
    if (!joined.empty()) joined += ", ";
    joined += notice.status;
  }
  return joined;
}

}  // namespace

qvd::HealthCheckItemDto mds_status_item(const std::optional<mds::MdsLookupResult>& entry) {
  if (!entry) return mds_item(Level::skipped, "mdsNotAvailable");
  if (!entry->security_notices.empty()) {
    return mds_item(Level::action, "mdsSecurityNotice", joined_statuses(entry->security_notices));
  }
  // A model with both an available update and no certification shows only the update, because this
  // test comes first.
  if (entry->update_available) return mds_item(Level::warn, "mdsUpdateAvailable");
  if (entry->not_certified) return mds_item(Level::warn, "mdsNotCertified");
  if (!entry->certification) return mds_item(Level::ok, "mdsOk");
  return mds_item(Level::ok, "mdsCertified", entry->certification);
}

void apply_mds_status(qvd::HealthCheckReportDto& report, const std::optional<mds::MdsLookupResult>& entry) {
  const auto placeholder = std::find_if(report.items.begin(), report.items.end(),
                                        [](const qvd::HealthCheckItemDto& item) { return item.id == "mdsStatus"; });
  // Overwriting in place keeps the order of the items. Without a placeholder nothing is added.
  if (placeholder != report.items.end()) *placeholder = mds_status_item(entry);
  // Must follow the replacement, or the rating would still count the placeholder's level.
  report.overall = qvd::overall_health_level(report.items);
}

}  // namespace zo::devtools
