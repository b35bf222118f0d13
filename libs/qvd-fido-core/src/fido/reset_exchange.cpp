#include "fido/reset_exchange.hpp"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "ctap2/status.hpp"
#include "fido/device_lock.hpp"
#include "fido/failure_rules.hpp"
#include "fido/hid_key_open.hpp"
#include "fido/reset_channel.hpp"
#include "fido/reset_texts.hpp"
#include "fido/selection.hpp"

namespace qvd::fido {
namespace {

using namespace std::chrono_literals;

constexpr std::uint8_t kAuthenticatorReset = 0x07;
constexpr int kStatusReads = 300;
constexpr std::chrono::milliseconds kStatusReadLimit = 100ms;
// A key answers CTAPHID_CANCEL at once; one that does not within this long is left to itself.
constexpr std::chrono::milliseconds kFinalStatusWait = 1000ms;

Result<void> answer_of(std::uint8_t status) {
  switch (status) {
    case ctap2::kStatusOk:
      return {};
    case ctap2::kErrOperationDenied:
      return key_status_failure(status, std::string(kResetDenied));
    case ctap2::kErrUserActionTimeout:
      return key_status_failure(status, std::string(kResetTouchTimedOut));
    case ctap2::kErrNotAllowed:
      return key_status_failure(status, std::string(kResetTooLate));
    default:
      return key_status_failure(status, fill_lead_in(kResetKeyStatusLeadIn, ctap2::status_hex(status)));
  }
}

// How the wait for the key's answer ended: with its answer or a failure of the exchange, or,
// `unanswered`, stopped by a cancel or the read limit while the key may still wait for a touch.
struct AwaitedAnswer {
  Result<void> outcome;
  bool unanswered = false;
};

AwaitedAnswer await_answer(ResetChannel& channel, const std::stop_token& cancel) {
  for (int reads = 0; reads < kStatusReads; ++reads) {
    if (cancel.stop_requested()) return {fail(std::string(kResetCancelled)), true};
    auto packet = channel.read_packet(kStatusReadLimit);
    if (!packet) return {with_lead_in(kResetReadFailedLeadIn, packet.failure())};
    if (!*packet) continue;
    if ((*packet)->command == ctaphid::kCmdCbor) return {answer_of((*packet)->first_byte)};
    if ((*packet)->command == ctaphid::kCmdError) {
      return {fail(fill_lead_in(kResetCtaphidErrorLeadIn, ctap2::status_hex((*packet)->first_byte)))};
    }
    // Keep-alives: the key waits for the touch.
  }
  return {fail(FailureKind::Timeout, std::string(kResetTouchTimedOut)), true};
}

// Ends a wait the key may still be in, so that no later touch wipes it; answers `why` unless
// the key reports that it completed the reset meanwhile.
Result<void> cancel_pending_reset(ResetChannel& channel, Failure why) {
  if (!channel.send(ctaphid::kCmdCancel, {})) return why;
  Clock& clock = channel.clock();
  const auto deadline = clock.now() + kFinalStatusWait;
  while (clock.now() < deadline) {
    auto packet = channel.read_packet(kStatusReadLimit);
    if (!packet) return why;
    if (!*packet || (*packet)->command == ctaphid::kCmdKeepalive) continue;
    const bool completed = (*packet)->command == ctaphid::kCmdCbor && (*packet)->first_byte == ctap2::kStatusOk;
    return completed ? Result<void>() : Result<void>(why);
  }
  return why;
}

}  // namespace

Result<void> reset_authenticator(DeviceService& service, const std::stop_token& cancel) {
  std::unique_lock lock = take_device_lock(service);
  auto entry = require_single_device(service);
  if (!entry) return entry.failure();
  auto device = open_hid_key(service, *entry);
  if (!device) return device.failure();
  auto channel = ResetChannel::allocate(**device, service.clock());
  if (!channel) return channel.failure();

  const std::uint8_t request[] = {kAuthenticatorReset};
  if (auto sent = channel->send(ctaphid::kCmdCbor, request); !sent) {
    return with_lead_in(kResetSendFailedLeadIn, sent.failure());
  }
  AwaitedAnswer awaited = await_answer(*channel, cancel);
  if (awaited.unanswered) return cancel_pending_reset(*channel, awaited.outcome.failure());
  return awaited.outcome;
}

}  // namespace qvd::fido
