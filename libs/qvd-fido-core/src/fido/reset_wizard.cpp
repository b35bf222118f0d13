#include "fido/reset_wizard.hpp"

#include <chrono>
#include <string>

#include "fido/device_entry.hpp"
#include "fido/failure_rules.hpp"
#include "fido/reset_exchange.hpp"
#include "fido/reset_progress.hpp"
#include "fido/reset_target.hpp"
#include "fido/reset_texts.hpp"
#include "fido/sessions.hpp"
#include "qvd/text.hpp"

namespace qvd::fido {
namespace {

using namespace std::chrono_literals;

constexpr std::chrono::seconds kWaitLimit = 60s;
constexpr std::chrono::milliseconds kPollPause = 150ms;
// Lets the key that just appeared finish starting up before it is opened.
constexpr std::chrono::milliseconds kSettlePause = 200ms;
// The target is read while the user has just asked for the wizard: one open, no retries.
constexpr int kTargetOpenAttempts = 1;

enum class Awaited { NoKey, SomeKey };

Result<void> cancelled() { return fail(std::string(kResetCancelled)); }

Result<void> wait_for(const RequestContext& context, Awaited awaited, std::string_view timeout_text) {
  Clock& clock = context.clock;
  const auto started = clock.now();
  if (context.cancel.stop_requested()) return cancelled();
  for (;;) {
    if (clock.now() - started > kWaitLimit) return fail(FailureKind::Timeout, std::string(timeout_text));
    const auto keys = enumerate_fido_devices(context.service.hid());
    if (keys && keys->empty() == (awaited == Awaited::NoKey)) return {};
    clock.sleep_for(kPollPause);
    if (context.cancel.stop_requested()) return cancelled();
  }
}

Result<void> run_steps(const RequestContext& context) {
  auto target = capture_reset_target(context.service, kTargetOpenAttempts);
  if (!target) return with_lead_in(kTargetCaptureFailedLeadIn, target.failure());
  const std::string& name = target->display_name;
  const std::string quoted_name = quoted_prefix(name);

  emit_reset_progress(context.events, ResetStep::WaitingForUnplug, fill_slots(kUnplugMessage, {quoted_name}), name);
  if (auto unplugged = wait_for(context, Awaited::NoKey, kUnplugTimedOut); !unplugged) return unplugged;

  emit_reset_progress(context.events, ResetStep::WaitingForInsert, fill_slots(kInsertMessage, {quoted_name}), name);
  if (auto inserted = wait_for(context, Awaited::SomeKey, kInsertTimedOut); !inserted) return inserted;
  context.clock.sleep_for(kSettlePause);

  auto inserted = capture_reset_target(context.service, kOpenAttempts);
  if (!inserted) return with_lead_in(kInsertedCaptureFailedLeadIn, inserted.failure());
  if (auto same = check_same_key(*target, *inserted); !same) return same;

  emit_reset_progress(context.events, ResetStep::WaitingForTouch, kTouchMessage, name);
  return reset_authenticator(context.service, context.cancel);
}

}  // namespace

Result<void> run_reset_wizard(const RequestContext& context) {
  Result<void> outcome = run_steps(context);
  if (outcome) {
    emit_reset_progress(context.events, ResetStep::Success, kResetDoneMessage, std::nullopt);
  } else {
    emit_reset_progress(context.events, ResetStep::Error, outcome.error(), std::nullopt);
  }
  return outcome;
}

}  // namespace qvd::fido
