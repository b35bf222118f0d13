#include "fido/reset_channel.hpp"

#include <algorithm>
#include <array>

#include "ctaphid/connection.hpp"
#include "fido/failure_rules.hpp"
#include "fido/reset_texts.hpp"

namespace qvd::fido {
namespace {

using namespace std::chrono_literals;

constexpr std::chrono::milliseconds kInitReplyWait = 3000ms;
// From an INIT reply's header: channel, command, length, the nonce echoed, the new channel.
constexpr std::size_t kInitReplyNewChannelOffset = ctaphid::kPacketInitDataOffset + ctaphid::kInitNonceSize;
constexpr std::size_t kInitReplyPacketSize = kInitReplyNewChannelOffset + 4;
// Channel, command, length and the first data byte.
constexpr std::size_t kStatusPacketSize = ctaphid::kPacketInitDataOffset + 1;

using ReadBuffer = std::array<std::uint8_t, kHidOutputReportSize>;

// The packet a read brought, from its header on, when it is on `cid` and holds `size` bytes.
std::optional<std::span<const std::uint8_t>> packet_on(const ReadBuffer& buffer, int read,
                                                        const ctaphid::ChannelId& cid, std::size_t size) {
  if (read <= 0) return std::nullopt;
  const std::size_t length = std::min(static_cast<std::size_t>(read), buffer.size());
  const std::size_t header = ctaphid::locate_packet_header(buffer, length, cid);
  if (length < header + size) return std::nullopt;
  const auto packet = std::span<const std::uint8_t>(buffer).subspan(header, length - header);
  if (!std::equal(cid.begin(), cid.end(), packet.begin())) return std::nullopt;
  return packet;
}

Result<void> write_message(HidDevice& device, const ctaphid::ChannelId& cid, std::uint8_t command,
                           std::span<const std::uint8_t> message) {
  for (const ctaphid::OutputReport& report : ctaphid::ctaphid_frame_packets(cid, command, message)) {
    if (device.write(report) < 0) return fail(device.last_error());
  }
  return {};
}

// Our INIT reply: on the broadcast channel, echoing our nonce.
bool answers_our_init(std::span<const std::uint8_t> packet, const ctaphid::InitNonce& nonce) {
  return packet[ctaphid::kPacketCommandOffset] == ctaphid::kCmdInit &&
         std::equal(nonce.begin(), nonce.end(), packet.begin() + ctaphid::kPacketInitDataOffset);
}

}  // namespace

Result<ResetChannel> ResetChannel::allocate(HidDevice& device, Clock& clock) {
  const auto nonce = ctaphid::init_nonce();
  if (!nonce) return nonce.failure();
  if (auto sent = write_message(device, ctaphid::kBroadcastChannel, ctaphid::kCmdInit, *nonce); !sent) {
    return with_lead_in(kResetInitSendFailedLeadIn, sent.failure());
  }
  const auto deadline = clock.now() + kInitReplyWait;
  ReadBuffer buffer{};
  for (;;) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - clock.now());
    // Nothing that answers our INIT within the limit reads as an empty, too short, reply.
    if (left <= 0ms) return fail(FailureKind::Timeout, std::string(kResetInitReplyTooShort));
    const int read = device.read(buffer, static_cast<int>(left.count()));
    if (read < 0) return fail(fill_lead_in(kResetInitReceiveFailedLeadIn, device.last_error()));
    const auto packet = packet_on(buffer, read, ctaphid::kBroadcastChannel, kInitReplyPacketSize);
    if (!packet || !answers_our_init(*packet, *nonce)) continue;
    ctaphid::ChannelId cid{};
    std::copy_n(packet->begin() + kInitReplyNewChannelOffset, cid.size(), cid.begin());
    return ResetChannel(device, clock, cid);
  }
}

Result<void> ResetChannel::send(std::uint8_t command, std::span<const std::uint8_t> message) {
  return write_message(*device_, cid_, command, message);
}

Result<std::optional<ResetPacket>> ResetChannel::read_packet(std::chrono::milliseconds limit) {
  ReadBuffer buffer{};
  const int read = device_->read(buffer, static_cast<int>(limit.count()));
  if (read < 0) return fail(device_->last_error());
  const auto packet = packet_on(buffer, read, cid_, kStatusPacketSize);
  if (!packet) return std::optional<ResetPacket>();
  return std::optional<ResetPacket>(ResetPacket{(*packet)[ctaphid::kPacketCommandOffset],
                                                (*packet)[ctaphid::kPacketInitDataOffset]});
}

}  // namespace qvd::fido
