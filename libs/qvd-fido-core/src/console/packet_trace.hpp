#pragma once
// The console's packet log: every report it writes, logged before it is written, and every
// report it reads that belongs to its exchange, logged once read. A report is logged from its
// packet header on (without a report id), all of it for a written report, the bytes read for a
// read one.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ctaphid/framing.hpp"
#include "qvd/ctap_console.hpp"

namespace qvd::console {

// 8 lower-case hexadecimal digits, in wire order.
std::string channel_text(const ctaphid::ChannelId& cid);

class PacketTrace {
 public:
  struct Entry {
    std::string_view packet_type;
    std::optional<std::uint8_t> cmd;
    std::optional<std::uint8_t> seq;
    std::uint64_t payload_len = 0;
  };

  // A report about to be written: the output report, report id first.
  void written(const Entry& entry, const ctaphid::OutputReport& report);
  // A report read, from its packet header on; `cid` is the channel it is logged under.
  void read(const Entry& entry, const ctaphid::ChannelId& cid, std::span<const std::uint8_t> packet);

  std::vector<HidPacketDto> take() { return std::move(packets_); }

 private:
  std::vector<HidPacketDto> packets_;
};

}  // namespace qvd::console
