#include "health/health_check.hpp"

#include <chrono>

#include "fido/coded_texts.hpp"
#include "fido/device_info.hpp"
#include "fido/emit_event.hpp"
#include "fido/fingerprints.hpp"
#include "fido/passkeys.hpp"
#include "fido/selection.hpp"
#include "health/health_failures.hpp"
#include "health/held_key.hpp"
#include "health/ledger_match.hpp"
#include "health/live_test.hpp"
#include "qvd/text.hpp"
#include "qvd/utc_time.hpp"

namespace qvd::health {
namespace {

// The PIN the run uses: trimmed and not empty, on a key with a PIN and no change pending.
Result<OptionalPin> pin_to_use(const OptionalPin& given, const DeviceInfoDto& info) {
  const std::string_view trimmed = given ? trim_white_space(given->view()) : std::string_view{};
  const bool change_pending = info.force_pin_change.value_or(false);
  if (trimmed.empty() && info.has_pin && !change_pending) {
    return fail(std::string(fido::kPinRequiredForHealthCheck));
  }
  if (trimmed.empty() || !info.has_pin || change_pending) return OptionalPin();
  return OptionalPin(SecretText(std::string(trimmed)));
}

struct RunState {
  DeviceService& service;
  std::string key;
  DeviceInfoDto info;
  OptionalPin pin;
};

// A read that needs the PIN: its count, its failure as a finding, or the failure that ends
// the run (a wrong or blocked PIN, or the selection moved to another key, which the read
// refused to open).
template <class Count, class Value>
Result<PinRead<Count>> read_with_pin(const RunState& run, Result<Value> read, Count (*count)(const Value&)) {
  if (read) return PinRead<Count>(count(*read));
  if (classify_pin_error(read.error())) return read.failure();
  if (auto same = require_key(run.service, run.key); !same) return same.failure();
  return PinRead<Count>(ReadFailed{read.error()});
}

PasskeyCounts passkey_counts(const PasskeyMetadataDto& metadata) {
  return {metadata.existing_resident_credentials_count, metadata.max_possible_remaining_resident_credentials_count};
}

EnrolledFingerprints enrolled(const std::vector<FingerprintEntryDto>& fingerprints) {
  return {fingerprints.size()};
}

// Steps 8 and 9: passkey storage and fingerprints, read only with the PIN.
Result<void> read_counts(RunState& run, HealthFacts& facts) {
  if (!run.pin) return {};
  if (run.info.supports_cred_mgmt) {
    auto passkeys = read_with_pin(run, fido::get_passkey_metadata(run.service, run.pin, run.key), &passkey_counts);
    if (!passkeys) return passkeys.failure();
    facts.passkeys = std::move(*passkeys);
  }
  if (run.info.supports_bio) {
    auto fingerprints = read_with_pin(run, fido::list_fingerprints(run.service, *run.pin, run.key), &enrolled);
    if (!fingerprints) return fingerprints.failure();
    facts.fingerprints = std::move(*fingerprints);
  }
  return {};
}

HealthFacts facts_of(const RunState& run) {
  const DeviceInfoDto& info = run.info;
  HealthFacts facts{.has_pin = info.has_pin,
                    .force_pin_change = info.force_pin_change.value_or(false),
                    .pin_retries = info.pin_retries,
                    .uv_retries = info.uv_retries,
                    .min_pin_length = info.min_pin_length,
                    .supports_set_min_pin_length = info.supports_set_min_pin_length,
                    .supports_bio = info.supports_bio,
                    .supports_cred_mgmt = info.supports_cred_mgmt};
  if (run.pin) {
    const std::u32string characters = pin_characters(run.pin->view());
    facts.pin = UsedPin{characters.size(), analyze_pin_strength(characters)};
  }
  return facts;
}

// Step 11: the count read now, else the one read at the start.
std::optional<std::uint64_t> pin_retries_now(RunState& run) {
  auto retries = fido::read_pin_retries(run.service, run.key);
  if (retries && *retries) return *retries;
  return run.info.pin_retries;
}

HealthCheckReportDto report_of(const RunState& run, const HealthFacts& facts) {
  HealthCheckReportDto report{.items = health_findings(facts),
                              .product_name = run.info.product_name,
                              .aaguid = run.info.aaguid,
                              .checked_at = rfc3339_utc(std::chrono::system_clock::now())};
  report.overall = overall_health_level(report.items);
  return report;
}

// Steps 1 to 5: the key, its information and the PIN the run uses.
Result<RunState> begin_run(const fido::RequestContext& context, const RunHealthCheck& request) {
  emit_health_check_progress(context.events, "reading");
  auto selected = fido::resolve_selected_device(context.service);
  if (!selected) return selected.failure();
  RunState run{.service = context.service, .key = fido::device_id(*selected)};
  auto info = fido::collect_device_info(context.service, run.key);
  if (!info) return info.failure();
  if (info->protocol == "u2f") return fail(std::string(fido::kU2fUnsupportedForHealthCheck));
  auto pin = pin_to_use(request.pin, *info);
  if (!pin) return pin.failure();
  run.info = std::move(*info);
  run.pin = std::move(*pin);
  return run;
}

}  // namespace

void emit_health_check_progress(const EventSink& sink, std::string_view step) {
  fido::emit_event(sink, kHealthCheckProgressEvent, Json{{"step", step}});
}

Result<HealthCheckReportDto> perform_health_check(const fido::RequestContext& context, const RunHealthCheck& request) {
  auto run = begin_run(context, request);
  if (!run) return run.failure();
  HealthFacts facts = facts_of(*run);
  if (auto same = require_key(run->service, run->key); !same) return same.failure();
  facts.ledger =
      match_health_ledger(run->service, run->key, request.ledger, request.registered_record_id, run->info.aaguid);
  if (auto read = read_counts(*run, facts); !read) return read.failure();
  if (auto same = require_key(run->service, run->key); !same) return same.failure();
  auto live = run_live_test(run->service, run->key, run->pin, context.events, &emit_health_check_progress);
  if (!live) return live.failure();
  facts.live = std::move(*live);
  facts.pin_retries = pin_retries_now(*run);
  return report_of(*run, facts);
}

}  // namespace qvd::health
