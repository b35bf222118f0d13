/*
 * Turns JSON replies about fingerprints into typed values. Each reader first checks the reply's
 * outer type, then reads its members in a fixed order and stops at the first failure, so a caller
 * gets either a complete value or one error text. The list reader applies the single-entry reader
 * to each element.
 */
#include "device/fingerprint_readers.hpp"

#include <fmt/format.h>

#include <limits>

#include "support/json_read.hpp"

namespace zo::device::readers {
namespace {

// Accepts 0 to 4294967295 and answers it as a wider signed integer; this bound is what keeps the
// later casts to std::uint32_t lossless.
qvd::Result<std::int64_t> unsigned32(const qvd::Json& value) {
  return json_read::integer(value, 0, std::numeric_limits<std::uint32_t>::max());
}

}  // namespace

qvd::Result<qvd::BioSensorInfoDto> bio_sensor_info(const qvd::Json& reply) {
  if (!reply.is_object()) return qvd::fail(json_read::invalid_type(reply, "struct BioSensorInfoDto"));
  auto kind = json_read::member(reply, "fingerprintKind", json_read::text);
  if (!kind) return kind.failure();
  auto samples = json_read::member(reply, "maxCaptureSamples", unsigned32);
  if (!samples) return samples.failure();
  auto name_length = json_read::member(reply, "maxNameLength", unsigned32);
  if (!name_length) return name_length.failure();
  return qvd::BioSensorInfoDto{.fingerprint_kind = std::move(*kind),
                               .max_capture_samples = static_cast<std::uint32_t>(*samples),
                               .max_name_length = static_cast<std::uint32_t>(*name_length)};
}

qvd::Result<qvd::FingerprintEntryDto> fingerprint_entry(const qvd::Json& reply) {
  if (!reply.is_object()) return qvd::fail(json_read::invalid_type(reply, "struct FingerprintEntryDto"));
  auto template_id = json_read::member(reply, "templateId", json_read::text);
  if (!template_id) return template_id.failure();
  auto friendly_name = json_read::member(reply, "friendlyName", json_read::text);
  if (!friendly_name) return friendly_name.failure();
  return qvd::FingerprintEntryDto{.template_id = std::move(*template_id), .friendly_name = std::move(*friendly_name)};
}

qvd::Result<std::vector<qvd::FingerprintEntryDto>> fingerprint_entries(const qvd::Json& reply) {
  if (!reply.is_array()) return qvd::fail(json_read::invalid_type(reply, "a sequence"));
  std::vector<qvd::FingerprintEntryDto> entries;
  entries.reserve(reply.size());
  for (std::size_t index = 0; index < reply.size(); ++index) {
    auto entry = fingerprint_entry(reply[index]);
    // One bad entry fails the whole list, and the prefix says which: a fault in the second element
    // reads "at index 1: " followed by that entry's own error.
    if (!entry) return qvd::fail(fmt::format("at index {}: {}", index, entry.error()));
    entries.push_back(std::move(*entry));
  }
  return entries;
}

}  // namespace zo::device::readers
