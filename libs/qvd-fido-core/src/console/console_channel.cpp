/*
 * Opens a CTAPHID channel for the console and carries its packets. allocate() broadcasts an INIT
 * with a random nonce, reads until the matching reply arrives or the deadline passes, and only
 * then builds a ConsoleChannel, so an existing object has a channel id to send on. send() and
 * cancel() frame their packets with that id, while read() hands back raw bytes for the caller to
 * interpret. The channel owns the device but only points to the trace, which must outlive it.
 */
#include "console/console_channel.hpp"

#include <algorithm>
#include <string>

#include "console/console_texts.hpp"
#include "console/reply_assembly.hpp"
#include "ctaphid/connection.hpp"
#include "fido/failure_rules.hpp"

namespace qvd::console {
namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kInitReplyWait = 3000ms;
// From an INIT reply's header: channel, command, length, the nonce echoed, the new channel.
constexpr std::size_t kNewChannelOffset = ctaphid::kPacketInitDataOffset + ctaphid::kInitNonceSize;
constexpr std::size_t kInitReplyLogged = 17;
// A reply to our INIT read shorter than this is refused rather than waited out: the key will
// not answer the same nonce twice, and its channel id would be read from the cleared buffer.
constexpr std::size_t kShortestInitReply = 16;

// What the INIT wait made of one read.
enum class InitRead { Other, OtherNonce, Ours, OursCutShort };

InitRead classify(const ConsoleReport& report, const ctaphid::InitNonce& nonce) {
  if (report.report[ctaphid::kPacketCommandOffset] != ctaphid::kCmdInit) return InitRead::Other;
  const auto echoed = report.report.subspan(ctaphid::kPacketInitDataOffset, nonce.size());
  // The nonce is checked before the length, so a short reply meant for another program is skipped,
  // not taken as a failure of ours.
  if (!std::equal(nonce.begin(), nonce.end(), echoed.begin())) return InitRead::OtherNonce;
  return report.length < kShortestInitReply ? InitRead::OursCutShort : InitRead::Ours;
}

// Both cases are timeouts; the text tells whether replies to someone else's INIT were seen
// meanwhile.
Failure unanswered_init(bool saw_other_nonce) {
  return fail(FailureKind::Timeout, std::string(saw_other_nonce ? kInitNonceMismatch : kInitReplyTooShort));
}

}  // namespace

Result<ConsoleChannel> ConsoleChannel::allocate(std::unique_ptr<HidDevice> device, Clock& clock, PacketTrace& trace) {
  const auto nonce = ctaphid::init_nonce();
  if (!nonce) return nonce.failure();
  // The nonce fits in the first packet, so front() is the whole message.
  const ctaphid::OutputReport init = ctaphid::ctaphid_frame_packets(ctaphid::kBroadcastChannel, ctaphid::kCmdInit, *nonce).front();
  // Logged before the write, so a packet whose write fails still appears in the trace.
  trace.written({"init", ctaphid::kCmdInit, std::nullopt, ctaphid::kInitNonceSize}, init);
  if (device->write(init) < 0) return fail(fido::fill_lead_in(kInitSendFailedLeadIn, device->last_error()));

  // One deadline covers all reads: packets that are skipped use up the wait and do not restart it.
  const auto deadline = clock.now() + kInitReplyWait;
  bool saw_other_nonce = false;
  ReadBuffer buffer{};
  for (;;) {
    // Rounded up, so a remaining 0.4 ms counts as 1 ms; rounding down would give 0 and end the
    // wait early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock.now());
    if (left <= 0ms) return unanswered_init(saw_other_nonce);
    // Cleared on each turn, so a short read cannot expose bytes left from the previous packet.
    buffer.fill(0);
    const int read = device->read(buffer, static_cast<int>(left.count()));
    if (read < 0) return fail(fido::fill_lead_in(kInitReceiveFailedLeadIn, device->last_error()));
    const auto report = console_report(buffer, read, ctaphid::kBroadcastChannel);
    if (!report) continue;
    const InitRead kind = classify(*report, *nonce);
    saw_other_nonce = saw_other_nonce || kind == InitRead::OtherNonce;
    if (kind == InitRead::OursCutShort) return fail(std::string(kInitReplyTooShort));
    if (kind != InitRead::Ours) continue;
    ctaphid::ChannelId cid{};
    // The packet came on the broadcast channel; the id to use from now on sits in its data, right
    // after the echoed nonce.
    std::copy_n(report->report.begin() + kNewChannelOffset, cid.size(), cid.begin());
    trace.read({"init_resp", ctaphid::kCmdInit, std::nullopt, kInitReplyLogged}, cid,
               report->report.first(report->length));
    return ConsoleChannel(std::move(device), trace, cid);
  }
}

Result<void> ConsoleChannel::send(std::uint8_t command, std::span<const std::uint8_t> message) {
  const auto reports = ctaphid::ctaphid_frame_packets(cid_, command, message);
  trace_->written({"command_init", command, std::nullopt, message.size()}, reports.front());
  if (device_->write(reports.front()) < 0) {
    return fail(fido::fill_lead_in(kCommandInitSendFailedLeadIn, device_->last_error()));
  }
  // What the first packet could not take. The min keeps the unsigned subtraction from wrapping on
  // short messages. With 64-byte packets the first takes 57 bytes, so a message of 100 leaves 43
  // for one continuation.
  std::size_t left = message.size() - std::min(message.size(), ctaphid::kInitDataSize);
  for (std::size_t index = 1; index < reports.size(); ++index) {
    // Continuation packets count from 0, so reports[1] carries sequence 0.
    const auto sequence = static_cast<std::uint8_t>(index - 1);
    // Only the trace needs this count; the packets are already framed, and the last one may be
    // partly padding.
    const std::size_t carried = std::min(left, ctaphid::kContinuationDataSize);
    left -= carried;
    trace_->written({"command_cont", std::nullopt, sequence, carried}, reports[index]);
    if (device_->write(reports[index]) < 0) {
      return fail(fido::fill_slots(kContinuationSendFailed, {std::to_string(sequence), device_->last_error()}));
    }
  }
  return {};
}

Result<void> ConsoleChannel::cancel() {
  // A cancel has no payload and so is a single packet. Nothing is read here.
  const auto report = ctaphid::ctaphid_frame_packets(cid_, ctaphid::kCmdCancel, {}).front();
  trace_->written({"cancel", ctaphid::kCmdCancel, std::nullopt, 0}, report);
  if (device_->write(report) < 0) return fail(device_->last_error());
  return {};
}

Result<int> ConsoleChannel::read(ReadBuffer& buffer, std::chrono::milliseconds limit) {
  // Bytes past the returned count are therefore zero, not remains of an earlier packet.
  buffer.fill(0);
  const int read = device_->read(buffer, static_cast<int>(limit.count()));
  if (read < 0) return fail(fido::fill_lead_in(kReplyReadFailedLeadIn, device_->last_error()));
  return read;
}

}  // namespace qvd::console
