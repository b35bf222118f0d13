#include "console/packet_trace.hpp"

#include "fido/hex_text.hpp"

namespace qvd::console {
namespace {

HidPacketDto logged(std::string_view direction, const PacketTrace::Entry& entry, const ctaphid::ChannelId& cid,
                    std::span<const std::uint8_t> packet) {
  return HidPacketDto{.direction = std::string(direction),
                      .packet_type = std::string(entry.packet_type),
                      .cid = channel_text(cid),
                      .cmd = entry.cmd,
                      .seq = entry.seq,
                      .payload_len = entry.payload_len,
                      .raw_hex = fido::to_hex(packet)};
}

}  // namespace

std::string channel_text(const ctaphid::ChannelId& cid) { return fido::to_hex(cid); }

void PacketTrace::written(const Entry& entry, const ctaphid::OutputReport& report) {
  const auto packet = std::span<const std::uint8_t>(report).subspan(1);
  ctaphid::ChannelId cid{};
  std::copy_n(packet.begin(), cid.size(), cid.begin());
  packets_.push_back(logged("tx", entry, cid, packet));
}

void PacketTrace::read(const Entry& entry, const ctaphid::ChannelId& cid, std::span<const std::uint8_t> packet) {
  packets_.push_back(logged("rx", entry, cid, packet));
}

}  // namespace qvd::console
