#include "console/raw_console.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <mutex>
#include <string>

#include "console/console_channel.hpp"
#include "console/console_result.hpp"
#include "console/console_texts.hpp"
#include "console/keepalive_event.hpp"
#include "console/payload_hex.hpp"
#include "console/reply_assembly.hpp"
#include "fido/device_lock.hpp"
#include "fido/failure_rules.hpp"
#include "fido/hid_key_open.hpp"
#include "fido/selection.hpp"

namespace qvd::console {
namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kReadLimit = 100ms;
constexpr int kDefaultReads = 160;
constexpr int kExtraReads = 10;
constexpr std::uint64_t kLongestTimeoutMs = 120'000;
// How long the key has to tell what became of a request after CTAPHID_CANCEL.
constexpr int kReadsAfterCancel = 10;

int reads_allowed(const std::optional<std::uint64_t>& timeout_ms) {
  if (!timeout_ms) return kDefaultReads;
  return static_cast<int>(std::min(*timeout_ms, kLongestTimeoutMs) / 100) + kExtraReads;
}

std::uint8_t command_byte(const CtapCommandRequest& request) {
  std::string type = request.command_type;
  std::transform(type.begin(), type.end(), type.begin(), [](unsigned char c) { return std::tolower(c); });
  if (type == "msg") return ctaphid::kCmdMsg;
  if (type == "wink") return ctaphid::kCmdWink;
  if (type == "ping") return ctaphid::kCmdPing;
  if (type == "init") return ctaphid::kCmdInit;
  if (type == "raw") return request.cmd_code.value_or(ctaphid::kCmdCbor);
  return ctaphid::kCmdCbor;
}

Result<std::vector<std::uint8_t>> payload_of(const CtapCommandRequest& request) {
  auto payload = decode_payload_hex(clean_payload_hex(request.payload_hex));
  if (payload && payload->size() > ctaphid::kMaxMessageSize) {
    return fail(fido::fill_slots(kPayloadTooLong, {std::to_string(payload->size())}));
  }
  return payload;
}

// How the reads for a reply ended.
struct Awaited {
  std::optional<CtapCommandResponse> response;  // an ERROR packet or a finished reply
  bool limit_reached = false;
};

Result<Awaited> await_reply(ConsoleChannel& channel, ReplyAssembly& assembly, int reads, std::uint8_t sent,
                            const EventSink& events) {
  ReadBuffer buffer{};
  for (int attempt = 0; attempt < reads; ++attempt) {
    const auto read = channel.read(buffer, kReadLimit);
    if (!read) return read.failure();
    const ReplyAssembly::Taken taken = assembly.take(buffer, *read);
    switch (taken.step) {
      case ReplyAssembly::Step::Keepalive:
        emit_ctap_keepalive(events, taken.value, keepalive_message(taken.value));
        break;
      case ReplyAssembly::Step::Error:
        return Awaited{error_packet_response(sent, taken.value)};
      case ReplyAssembly::Step::Finished:
        return Awaited{finished_reply_response(sent, assembly.reply_command(), assembly.collected())};
      case ReplyAssembly::Step::Ignored:
      case ReplyAssembly::Step::Partial:
        break;
    }
  }
  return Awaited{.limit_reached = true};
}

// The CTAP status a request stopped by CTAPHID_CANCEL ends with.
constexpr std::uint8_t kKeepaliveCancel = 0x2D;

bool confirms_cancel(const CtapCommandResponse& response) { return response.status_code == kKeepaliveCancel; }

// The reply did not finish within its reads: a begun reply is answered as far as it came; for
// one that never began the key is told to stop, and only a reply it still completes counts.
Result<CtapCommandResponse> after_read_limit(ConsoleChannel& channel, ReplyAssembly& assembly, std::uint8_t sent,
                                             const EventSink& events) {
  (void)channel.cancel();
  if (assembly.begun()) return finished_reply_response(sent, assembly.reply_command(), assembly.collected());
  const auto late = await_reply(channel, assembly, kReadsAfterCancel, sent, events);
  const Failure timed_out = fail(FailureKind::Timeout, std::string(kReplyTimedOut));
  if (!late || !late->response || !assembly.begun() || confirms_cancel(*late->response)) return timed_out;
  return std::move(*late->response);
}

Result<CtapCommandResponse> exchange(ConsoleChannel& channel, const CtapCommandRequest& request,
                                     std::span<const std::uint8_t> payload, const EventSink& events) {
  const std::uint8_t sent = command_byte(request);
  if (auto written = channel.send(sent, payload); !written) return written.failure();
  ReplyAssembly assembly(channel.cid(), channel.trace());
  auto awaited = await_reply(channel, assembly, reads_allowed(request.timeout_ms), sent, events);
  if (!awaited) return awaited.failure();
  if (awaited->response) return std::move(*awaited->response);
  return after_read_limit(channel, assembly, sent, events);
}

std::uint64_t milliseconds_since(Clock& clock, Clock::time_point start) {
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - start).count());
}

}  // namespace

Result<CtapCommandResponse> run_raw_ctap_command(DeviceService& service, const CtapCommandRequest& request,
                                                 const EventSink& events) {
  Clock& clock = service.clock();
  const auto start = clock.now();
  std::unique_lock lock = fido::take_device_lock(service);
  auto entry = fido::resolve_selected_device(service);
  if (!entry) return entry.failure();
  auto payload = payload_of(request);
  if (!payload) return payload.failure();
  auto device = fido::open_hid_key(service, *entry);
  if (!device) return device.failure();

  PacketTrace trace;
  auto channel = ConsoleChannel::allocate(std::move(*device), clock, trace);
  if (!channel) return channel.failure();
  auto response = exchange(*channel, request, *payload, events);
  if (!response) return response.failure();
  response->command_type = request.command_type;
  response->cid = channel_text(channel->cid());
  response->packets = trace.take();
  response->elapsed_ms = milliseconds_since(clock, start);
  return response;
}

}  // namespace qvd::console
