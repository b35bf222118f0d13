#include <algorithm>
#include <array>

#include "qvd/health_check.hpp"

namespace qvd {
namespace {

constexpr std::array<std::string_view, 5> kLevelNames = {"skipped", "recommend", "ok", "warn", "action"};

bool counts_toward_overall(HealthCheckLevel level) {
  return level != HealthCheckLevel::skipped && level != HealthCheckLevel::recommend;
}

}  // namespace

std::string_view health_level_name(HealthCheckLevel level) { return kLevelNames[static_cast<std::size_t>(level)]; }

std::optional<HealthCheckLevel> health_level_named(std::string_view name) {
  const auto found = std::find(kLevelNames.begin(), kLevelNames.end(), name);
  if (found == kLevelNames.end()) return std::nullopt;
  return static_cast<HealthCheckLevel>(found - kLevelNames.begin());
}

HealthCheckItemDto health_check_item(std::string id, HealthCheckLevel level, std::string code) {
  return HealthCheckItemDto{.id = std::move(id), .level = level, .code = std::move(code)};
}

HealthCheckLevel overall_health_level(const std::vector<HealthCheckItemDto>& items) {
  HealthCheckLevel overall = HealthCheckLevel::ok;
  for (const HealthCheckItemDto& item : items) {
    if (counts_toward_overall(item.level)) overall = std::max(overall, item.level);
  }
  return overall;
}

Json to_json(const HealthCheckItemDto& item) {
  return Json{{"id", item.id},
              {"level", health_level_name(item.level)},
              {"code", item.code},
              {"value", or_null(item.value)},
              {"limit", or_null(item.limit)},
              {"detail", or_null(item.detail)},
              {"recordId", or_null(item.record_id)}};
}

Json to_json(const HealthCheckReportDto& report) {
  Json items = Json::array();
  for (const HealthCheckItemDto& item : report.items) items.push_back(to_json(item));
  return Json{{"overall", health_level_name(report.overall)},
              {"items", std::move(items)},
              {"productName", report.product_name},
              {"aaguid", report.aaguid},
              {"checkedAt", report.checked_at}};
}

}  // namespace qvd
