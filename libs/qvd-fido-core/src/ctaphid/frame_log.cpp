#include "ctaphid/frame_log.hpp"

#include <chrono>
#include <cstdio>
#include <string>

#include "ctaphid/framing.hpp"
#include "qvd/log.hpp"

namespace qvd::ctaphid {
namespace {

constexpr std::uint8_t kInitialisationBit = 0x80;

std::string frame_text(std::string_view direction, std::span<const std::uint8_t> packet, Clock::time_point at) {
  const auto microseconds = std::chrono::duration_cast<std::chrono::microseconds>(at.time_since_epoch()).count();
  char when[32];
  std::snprintf(when, sizeof when, "%lld.%03lld ms", static_cast<long long>(microseconds / 1000),
                static_cast<long long>(microseconds % 1000));
  if (packet.size() < kPacketHeaderSize) {
    return std::string(direction) + " " + std::to_string(packet.size()) + " bytes, no frame, at " + when;
  }
  char line[160];
  const std::uint8_t kind = packet[kPacketCommandOffset];
  const unsigned channel = (unsigned{packet[0]} << 24) | (unsigned{packet[1]} << 16) | (unsigned{packet[2]} << 8) |
                           unsigned{packet[3]};
  if ((kind & kInitialisationBit) != 0 && packet.size() >= kPacketInitDataOffset) {
    const unsigned length = (unsigned{packet[kPacketLengthOffset]} << 8) | packet[kPacketLengthOffset + 1];
    std::snprintf(line, sizeof line, "%.*s frame: channel %08x, command 0x%02x, %u bytes in the message, at %s",
                  static_cast<int>(direction.size()), direction.data(), channel, kind, length, when);
  } else {
    std::snprintf(line, sizeof line, "%.*s frame: channel %08x, continuation %u, at %s",
                  static_cast<int>(direction.size()), direction.data(), channel, unsigned{kind}, when);
  }
  return line;
}

void log_frame(std::string_view direction, std::span<const std::uint8_t> packet, Clock::time_point at) {
  if (!log_enabled(LogLevel::Debug, kTransportLogTarget)) return;
  log(LogLevel::Debug, kTransportLogTarget, frame_text(direction, packet, at));
}

}  // namespace

void log_frame_sent(std::span<const std::uint8_t> packet, Clock::time_point at) { log_frame("sent", packet, at); }

void log_frame_received(std::span<const std::uint8_t> packet, Clock::time_point at) {
  log_frame("received", packet, at);
}

}  // namespace qvd::ctaphid
