#include "health/findings.hpp"

#include <algorithm>
#include <limits>

namespace qvd::health {
namespace {

using Level = HealthCheckLevel;

// The threshold of a good PIN length and of a good minimum PIN length.
constexpr std::uint64_t kRecommendedPinLength = 6;
// The last free passkey count that is still "low".
constexpr std::uint64_t kLowPasskeyRoom = 3;
// The last PIN retry count that is still "low".
constexpr std::uint64_t kLowPinRetries = 3;

std::uint32_t as_value(std::uint64_t count) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(count, std::numeric_limits<std::uint32_t>::max()));
}

HealthCheckItemDto item(const char* id, Level level, const char* code, std::optional<std::uint64_t> value = {},
                        std::optional<std::uint64_t> limit = {}) {
  HealthCheckItemDto made = health_check_item(id, level, code);
  if (value) made.value = as_value(*value);
  if (limit) made.limit = as_value(*limit);
  return made;
}

HealthCheckItemDto with_detail(HealthCheckItemDto made, std::string detail) {
  made.detail = std::move(detail);
  return made;
}

HealthCheckItemDto pin_item(const HealthFacts& facts) {
  const auto retries = facts.pin_retries;
  if (!facts.has_pin) return item("pin", Level::action, "pinNotSet");
  if (retries && *retries == 0) return item("pin", Level::action, "pinBlocked");
  if (retries && *retries <= kLowPinRetries) return item("pin", Level::warn, "pinRetriesLow", *retries);
  if (facts.force_pin_change) return item("pin", Level::warn, "pinForceChange");
  if (retries) return item("pin", Level::ok, "pinOk", *retries);
  return item("pin", Level::ok, "pinOkUnknownRetries");
}

HealthCheckItemDto pin_length_item(const std::optional<UsedPin>& pin) {
  if (!pin) return item("pinLength", Level::skipped, "skippedNoPin");
  if (pin->length < kRecommendedPinLength) {
    return item("pinLength", Level::warn, "pinLengthShort", pin->length, kRecommendedPinLength);
  }
  return item("pinLength", Level::ok, "pinLengthOk", pin->length);
}

HealthCheckItemDto pin_quality_item(const std::optional<UsedPin>& pin) {
  if (!pin) return item("pinQuality", Level::skipped, "skippedNoPin");
  switch (pin->weakness) {
    case PinWeakness::repeated: return item("pinQuality", Level::warn, "pinWeakRepeated");
    case PinWeakness::sequential: return item("pinQuality", Level::warn, "pinWeakSequential");
    case PinWeakness::pattern: return item("pinQuality", Level::warn, "pinWeakPattern");
    case PinWeakness::none: break;
  }
  return item("pinQuality", Level::ok, "pinQualityOk");
}

HealthCheckItemDto min_pin_length_item(std::uint64_t minimum, bool changeable) {
  if (minimum >= kRecommendedPinLength) {
    return item("minPinLength", Level::ok, "minPinLengthOk", minimum, kRecommendedPinLength);
  }
  if (changeable) return item("minPinLength", Level::recommend, "minPinLengthShort", minimum, kRecommendedPinLength);
  return item("minPinLength", Level::ok, "minPinLengthFixed", minimum, kRecommendedPinLength);
}

// Rows shared by the two reads that need the PIN; none when the read gave its count.
std::optional<HealthCheckItemDto> unread_item(const char* id, const char* needs_pin_code, bool has_pin,
                                              const auto& read) {
  if (!has_pin) return item(id, Level::skipped, needs_pin_code);
  if (std::holds_alternative<NotRead>(read)) return item(id, Level::skipped, "skippedNoPin");
  if (const auto* failed = std::get_if<ReadFailed>(&read)) {
    return with_detail(item(id, Level::skipped, "readFailed"), failed->text);
  }
  return std::nullopt;
}

HealthCheckItemDto fingerprint_item(const HealthFacts& facts) {
  if (auto unread = unread_item("fingerprint", "fingerprintNeedsPin", facts.has_pin, facts.fingerprints)) return *unread;
  const std::uint64_t enrolled = std::get<EnrolledFingerprints>(facts.fingerprints).count;
  if (enrolled == 0) return item("fingerprint", Level::warn, "fingerprintNone");
  if (facts.uv_retries && *facts.uv_retries == 0) return item("fingerprint", Level::warn, "fingerprintLocked");
  return item("fingerprint", Level::ok, "fingerprintOk", enrolled);
}

HealthCheckItemDto passkey_item(const HealthFacts& facts) {
  if (auto unread = unread_item("passkeySlots", "passkeyNeedsPin", facts.has_pin, facts.passkeys)) return *unread;
  const auto [existing, remaining] = std::get<PasskeyCounts>(facts.passkeys);
  if (existing == 0 && remaining == 0) return item("passkeySlots", Level::ok, "passkeyEmpty");
  if (remaining == 0) return item("passkeySlots", Level::action, "passkeyFull", existing);
  if (remaining <= kLowPasskeyRoom) return item("passkeySlots", Level::warn, "passkeyLow", existing, remaining);
  return item("passkeySlots", Level::ok, "passkeyOk", existing, remaining);
}

Level live_level(const std::string& code) {
  if (code == "liveOk") return Level::ok;
  if (code == "livePinRequired") return Level::skipped;
  return Level::action;
}

HealthCheckItemDto live_item(const LiveOutcome& live) {
  HealthCheckItemDto made = health_check_item("liveTest", live_level(live.code), live.code);
  made.detail = live.detail;
  return made;
}

HealthCheckItemDto ledger_item(const LedgerMatch& ledger) {
  if (const auto* registered = std::get_if<LedgerRegistered>(&ledger)) {
    HealthCheckItemDto made = with_detail(item("ledgerStatus", Level::ok, "ledgerRegistered"), registered->nickname);
    made.record_id = registered->record_id;
    return made;
  }
  if (const auto* same_model = std::get_if<LedgerSameModel>(&ledger)) {
    return item("ledgerStatus", Level::recommend, "ledgerSameModelUnverified", same_model->count);
  }
  if (std::holds_alternative<LedgerNotRegistered>(ledger)) {
    return item("ledgerStatus", Level::recommend, "ledgerNotRegistered");
  }
  return item("ledgerStatus", Level::recommend, "ledgerEmpty");
}

}  // namespace

std::vector<HealthCheckItemDto> health_findings(const HealthFacts& facts) {
  std::vector<HealthCheckItemDto> items{pin_item(facts)};
  if (facts.has_pin) {
    items.push_back(pin_length_item(facts.pin));
    items.push_back(pin_quality_item(facts.pin));
  }
  if (facts.min_pin_length) {
    items.push_back(min_pin_length_item(*facts.min_pin_length, facts.supports_set_min_pin_length));
  }
  if (facts.supports_bio) items.push_back(fingerprint_item(facts));
  if (facts.supports_cred_mgmt) items.push_back(passkey_item(facts));
  items.push_back(live_item(facts.live));
  items.push_back(health_check_item("mdsStatus", Level::skipped, "mdsNotAvailable"));
  items.push_back(ledger_item(facts.ledger));
  return items;
}

}  // namespace qvd::health
