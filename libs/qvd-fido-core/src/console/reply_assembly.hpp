#pragma once
// Gathering the key's reply one read at a time, as the console shows it: keep-alives and
// CTAPHID ERROR packets are told apart, the first other packet starts the reply and every later
// one continues it in arrival order (sequence numbers and command bytes are shown in the trace,
// not checked: a console shows what came). Reads of other channels are passed over without a
// trace entry, since other programs may use the same key.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "console/packet_trace.hpp"
#include "ctaphid/framing.hpp"

namespace qvd::console {

// A read from its packet header on: a full 65-byte read that starts with 0 carries the report id
// in front. `report` runs to the end of the (cleared) buffer; `length` counts the bytes read.
struct ConsoleReport {
  std::span<const std::uint8_t> report;
  std::size_t length = 0;
};

// The read as a report of `cid`, or nothing for a read too short to hold a packet (under 7 bytes)
// and for a report of another channel.
std::optional<ConsoleReport> console_report(std::span<const std::uint8_t> buffer, int read,
                                            const ctaphid::ChannelId& cid);

class ReplyAssembly {
 public:
  enum class Step {
    Ignored,    // nothing of ours
    Keepalive,  // `value` holds its status
    Error,      // a CTAPHID ERROR packet; `value` holds its code
    Partial,    // the reply has begun and lacks bytes
    Finished,   // the reply is complete
  };
  struct Taken {
    Step step = Step::Ignored;
    std::uint8_t value = 0;
  };

  ReplyAssembly(const ctaphid::ChannelId& cid, PacketTrace& trace) : cid_(cid), trace_(&trace) {}

  // Takes one read into a 65-byte buffer that was cleared before it.
  Taken take(std::span<const std::uint8_t> buffer, int read);

  bool begun() const { return begun_; }
  std::uint8_t reply_command() const { return reply_command_; }
  const std::vector<std::uint8_t>& collected() const { return collected_; }

 private:
  Taken begin(const ConsoleReport& report);
  Taken continue_reply(const ConsoleReport& report);

  ctaphid::ChannelId cid_;
  PacketTrace* trace_;
  bool begun_ = false;
  std::uint8_t reply_command_ = 0;
  std::size_t expected_ = 0;
  std::vector<std::uint8_t> collected_;
};

}  // namespace qvd::console
