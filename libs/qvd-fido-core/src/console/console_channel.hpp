#pragma once
// The console's own CTAPHID channel on one open key: a fresh channel from a broadcast INIT, and
// the writes and reads of one exchange, each report logged in the packet trace.
//
// During the INIT wait (3 s) only a broadcast INIT reply that echoes our nonce counts: other
// programs may be allocating channels on the same key at the same moment.

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>

#include "console/packet_trace.hpp"
#include "ctaphid/framing.hpp"
#include "qvd/clock.hpp"
#include "qvd/hid.hpp"
#include "qvd/result.hpp"

namespace qvd::console {

using ReadBuffer = std::array<std::uint8_t, kHidOutputReportSize>;

class ConsoleChannel {
 public:
  // Allocates a channel on `device`, logging the INIT and its reply. Fails with the console's
  // INIT texts.
  static Result<ConsoleChannel> allocate(std::unique_ptr<HidDevice> device, Clock& clock, PacketTrace& trace);

  // Writes one message: its initialisation packet and as many continuation packets as it needs.
  // The message is at most ctaphid::kMaxMessageSize bytes.
  Result<void> send(std::uint8_t command, std::span<const std::uint8_t> message);
  // Writes CTAPHID_CANCEL, so that a request still waiting on the key (for a touch) ends there.
  Result<void> cancel();
  // One read of at most `limit` into `buffer`, cleared first: the bytes read (0 for none).
  Result<int> read(ReadBuffer& buffer, std::chrono::milliseconds limit);

  const ctaphid::ChannelId& cid() const { return cid_; }
  PacketTrace& trace() { return *trace_; }

 private:
  ConsoleChannel(std::unique_ptr<HidDevice> device, PacketTrace& trace, const ctaphid::ChannelId& cid)
      : device_(std::move(device)), trace_(&trace), cid_(cid) {}

  std::unique_ptr<HidDevice> device_;
  PacketTrace* trace_;
  ctaphid::ChannelId cid_;
};

}  // namespace qvd::console
