#include "ctaphid/transaction.hpp"

#include <algorithm>
#include <array>
#include <string>

#include "ctaphid/frame_log.hpp"

namespace qvd::ctaphid {

namespace {

using namespace std::chrono_literals;

// The first packet is polled in short reads so that the deadline is looked at often.
constexpr std::chrono::milliseconds kFirstPacketReadTimeout = 100ms;
// A key sends a reply's packets back to back; this long a pause means the rest is lost.
constexpr std::chrono::milliseconds kContinuationWindow = 1000ms;

using ReadBuffer = std::array<std::uint8_t, kHidOutputReportSize>;

std::string hex_byte(std::uint8_t value) {
  static constexpr char kDigits[] = "0123456789abcdef";
  return {'0', 'x', kDigits[value >> 4], kDigits[value & 0x0F]};
}

// Reads shorter than a header carry nothing to act on, and packets of other channels belong
// to other programs that use the same key: both are passed over as if nothing had arrived.
bool is_our_packet(const ReadBuffer& buffer, int read, const ChannelId& cid, std::size_t header) {
  const auto length = std::min(static_cast<std::size_t>(read), buffer.size());
  if (length < header + kPacketHeaderSize) return false;
  return std::equal(cid.begin(), cid.end(), buffer.begin() + static_cast<std::ptrdiff_t>(header));
}

// What a read delivered from `header` on: the packet as the key sent it.
std::span<const std::uint8_t> packet_read(const ReadBuffer& buffer, int read, std::size_t header) {
  const auto length = std::min(static_cast<std::size_t>(read), buffer.size());
  return std::span<const std::uint8_t>(buffer).first(length).subspan(std::min(header, length));
}

Result<void> write_message(HidDevice& device, Clock& clock, const ChannelId& cid, std::uint8_t command,
                           std::span<const std::uint8_t> message) {
  for (const OutputReport& report : ctaphid_frame_packets(cid, command, message)) {
    // The byte count a write reports says nothing reliable across back ends; only failure counts.
    if (device.write(report) < 0) return fail("パケット送信失敗: " + device.last_error());
    log_frame_sent(std::span(report).subspan(1), clock.now());
  }
  return {};
}

struct FirstPacket {
  std::size_t header = 0;
  std::size_t length = 0;  // BCNT
};

std::size_t declared_length(const ReadBuffer& buffer, std::size_t header) {
  return (std::size_t{buffer[header + kPacketLengthOffset]} << 8) | buffer[header + kPacketLengthOffset + 1];
}

// Every program allocating a channel on the key hears the INIT replies on the broadcast
// channel; a whole INIT reply echoing another nonce answers someone else. Only the nonce's
// bytes are compared: the packet holds a nonce's worth of data, never a whole message's.
bool answers_another_init(const ReadBuffer& buffer, std::size_t header, std::span<const std::uint8_t, kInitNonceSize> nonce) {
  if (declared_length(buffer, header) < kInitReplyMinSize) return false;
  return !std::equal(nonce.begin(), nonce.end(), buffer.begin() + static_cast<std::ptrdiff_t>(header + kPacketInitDataOffset));
}

Result<FirstPacket> await_first_packet(HidDevice& device, Clock& clock, const ChannelId& cid, std::uint8_t command,
                                       std::span<const std::uint8_t> message, Clock::time_point deadline,
                                       ReadBuffer& buffer) {
  for (;;) {
    if (clock.now() >= deadline) return fail(FailureKind::Timeout, "応答がタイムアウトしました。");
    const int read = device.read(buffer, static_cast<int>(kFirstPacketReadTimeout.count()));
    if (read < 0) return fail("パケット受信失敗: " + device.last_error());
    if (read == 0) continue;
    const std::size_t header = locate_packet_header(buffer, static_cast<std::size_t>(read), cid);
    log_frame_received(packet_read(buffer, read, header), clock.now());
    if (!is_our_packet(buffer, read, cid, header)) continue;

    const std::uint8_t received = buffer[header + kPacketCommandOffset];
    // A keep-alive only says the key is busy; the budget still counts from the request.
    if (received == kCmdKeepalive) continue;
    if (received == kCmdError) {
      return fail("CTAPHID 通信エラー: " + hex_byte(buffer[header + kPacketInitDataOffset]));
    }
    if (received != command) return fail("予期せぬ CTAPHID コマンドを受信しました: " + hex_byte(received));
    if (command == kCmdInit && answers_another_init(buffer, header, message.first<kInitNonceSize>())) continue;
    return FirstPacket{header, declared_length(buffer, header)};
  }
}

void append_data(std::vector<std::uint8_t>& reply, std::size_t length, const ReadBuffer& buffer,
                 std::size_t data_offset, std::size_t capacity) {
  const auto take = std::min(length - reply.size(), capacity);
  const auto first = buffer.begin() + static_cast<std::ptrdiff_t>(data_offset);
  reply.insert(reply.end(), first, first + static_cast<std::ptrdiff_t>(take));
}

Failure continuation_timeout() { return fail(FailureKind::Timeout, "継続パケットの受信がタイムアウトしました。"); }

Result<void> collect_continuation(HidDevice& device, Clock& clock, const ChannelId& cid, const FirstPacket& first,
                                  ReadBuffer& buffer, std::vector<std::uint8_t>& reply) {
  std::uint8_t expected_seq = 0;
  // Only packets of our channel restart the window, so chatter of other programs cannot keep
  // a stalled reply alive.
  auto window_end = clock.now() + kContinuationWindow;
  while (reply.size() < first.length) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(window_end - clock.now());
    if (left <= 0ms) return continuation_timeout();
    const int read = device.read(buffer, static_cast<int>(left.count()));
    if (read < 0) return fail("継続パケット受信失敗: " + device.last_error());
    if (read == 0) return continuation_timeout();
    log_frame_received(packet_read(buffer, read, first.header), clock.now());
    // A reply's packets all arrive the same way, with or without the report id in front.
    if (!is_our_packet(buffer, read, cid, first.header)) continue;

    if (buffer[first.header + kPacketSeqOffset] != expected_seq) return fail("継続パケットの順序が不正です。");
    append_data(reply, first.length, buffer, first.header + kPacketContinuationDataOffset, kContinuationDataSize);
    expected_seq = static_cast<std::uint8_t>((expected_seq + 1) & kMaxSequence);
    window_end = clock.now() + kContinuationWindow;
  }
  return {};
}

}  // namespace

Result<std::vector<std::uint8_t>> ctaphid_transact(HidDevice& device, Clock& clock, const ChannelId& cid,
                                                   std::uint8_t command, std::span<const std::uint8_t> message,
                                                   std::chrono::seconds budget) {
  static_assert(kMaxMessageSize == 7609);
  if (message.size() > kMaxMessageSize) return fail("送信メッセージが大きすぎます (最大 7609 バイト)。");
  if (command == kCmdInit && message.size() != kInitNonceSize) return fail("CTAPHID_INIT のノンスは 8 バイトです。");
  if (auto written = write_message(device, clock, cid, command, message); !written) return written.failure();

  // The budget starts once the whole request is with the key, however long writing took.
  const auto deadline = clock.now() + budget;
  ReadBuffer buffer{};
  auto first = await_first_packet(device, clock, cid, command, message, deadline, buffer);
  if (!first) return first.failure();

  std::vector<std::uint8_t> reply;
  // The declared length is the key's word only; no honest reply is longer than a message.
  reply.reserve(std::min(first->length, kMaxMessageSize));
  append_data(reply, first->length, buffer, first->header + kPacketInitDataOffset, kInitDataSize);
  if (auto rest = collect_continuation(device, clock, cid, *first, buffer, reply); !rest) return rest.failure();
  return reply;
}

}  // namespace qvd::ctaphid
