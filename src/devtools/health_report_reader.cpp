/*
 * Reads the device's JSON reply back into a typed report, from the outside in: the report's
 * members, then the list, then each item and its level. Each reader hands its failure to the one
 * above, so a single bad item fails the whole report. No defaults are made up for required
 * members.
 */
#include "devtools/health_report_reader.hpp"

#include "device/readers/record_members.hpp"

namespace zo::devtools {
namespace {

using namespace device::readers;

// Two failures are possible: the value is not text, or the text is not a known level name.
qvd::Result<qvd::HealthCheckLevel> level(const qvd::Json& value) {
  auto name = json_read::text(value);
  if (!name) return name.failure();
  const auto known = qvd::health_level_named(*name);
  if (!known) return qvd::fail("unknown variant, expected one of `skipped`, `recommend`, `ok`, `warn`, `action`");
  return *known;
}

qvd::Result<qvd::HealthCheckItemDto> item(const qvd::Json& value) {
  if (!value.is_object()) return qvd::fail(json_read::invalid_type(value, "struct HealthCheckItemDto"));
  qvd::HealthCheckItemDto read;
  std::optional<qvd::Failure> failure;
  // Stores a member that was read, or remembers the first failure and ignores what follows. The
  // reads are arguments, so they all still run; only the storing stops. If both level and code are
  // bad, the failure returned is the one for level, since it is taken first.
  const auto take = [&](auto outcome, auto& field) {
    if (failure) return;
    if (outcome) {
      field = std::move(*outcome);
    } else {
      failure = outcome.failure();
    }
  };
  take(required_member<std::string>(value, "id"), read.id);
  take(required(value, "level", level), read.level);
  take(required_member<std::string>(value, "code"), read.code);
  take(optional_member<std::uint32_t>(value, "value"), read.value);
  take(optional_member<std::uint32_t>(value, "limit"), read.limit);
  take(optional_member<std::string>(value, "detail"), read.detail);
  take(optional_member<std::string>(value, "recordId"), read.record_id);
  // Must be tested before returning the item, which may be only partly filled by now.
  if (failure) return std::move(*failure);
  return read;
}

qvd::Result<std::vector<qvd::HealthCheckItemDto>> items(const qvd::Json& value) {
  return each_element<qvd::HealthCheckItemDto>(value, item);
}

}  // namespace

// Members are read one after another and the first failure returns, so a reply lacking both aaguid
// and checkedAt is reported for aaguid.
qvd::Result<qvd::HealthCheckReportDto> read_health_report(const qvd::Json& reply) {
  if (!reply.is_object()) return qvd::fail(json_read::invalid_type(reply, "struct HealthCheckReportDto"));
  auto overall = required(reply, "overall", level);
  if (!overall) return overall.failure();
  auto listed = required(reply, "items", items);
  if (!listed) return listed.failure();
  auto product_name = required_member<std::string>(reply, "productName");
  if (!product_name) return product_name.failure();
  auto aaguid = required_member<std::string>(reply, "aaguid");
  if (!aaguid) return aaguid.failure();
  auto checked_at = required_member<std::string>(reply, "checkedAt");
  if (!checked_at) return checked_at.failure();
  return qvd::HealthCheckReportDto{.overall = *overall,
                                   .items = std::move(*listed),
                                   .product_name = std::move(*product_name),
                                   .aaguid = std::move(*aaguid),
                                   .checked_at = std::move(*checked_at)};
}

}  // namespace zo::devtools
