#pragma once
// The health check's report: one graded finding per item, in a fixed order, and the rating of
// the whole. The device core writes it; the application completes its metadata item and rates
// it again.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "qvd/json.hpp"

namespace qvd {

// Ranked from lowest to highest.
enum class HealthCheckLevel : std::uint8_t { skipped, recommend, ok, warn, action };

struct HealthCheckItemDto {
  std::string id;
  HealthCheckLevel level = HealthCheckLevel::skipped;
  std::string code;
  std::optional<std::uint32_t> value;
  std::optional<std::uint32_t> limit;
  std::optional<std::string> detail;
  std::optional<std::string> record_id;
  bool operator==(const HealthCheckItemDto&) const = default;
};

struct HealthCheckReportDto {
  HealthCheckLevel overall = HealthCheckLevel::ok;
  std::vector<HealthCheckItemDto> items;
  std::string product_name;
  std::string aaguid;
  std::string checked_at;
  bool operator==(const HealthCheckReportDto&) const = default;
};

std::string_view health_level_name(HealthCheckLevel level);
std::optional<HealthCheckLevel> health_level_named(std::string_view name);

// An item with no value, limit, detail or record.
HealthCheckItemDto health_check_item(std::string id, HealthCheckLevel level, std::string code);

// The highest level among the items, recommendations and unchecked items not counting: "ok" at
// least, so neither ever lowers or raises the rating.
HealthCheckLevel overall_health_level(const std::vector<HealthCheckItemDto>& items);

// {id, level, code, value, limit, detail, recordId}, every member present.
Json to_json(const HealthCheckItemDto& item);
// {overall, items, productName, aaguid, checkedAt}.
Json to_json(const HealthCheckReportDto& report);

}  // namespace qvd
