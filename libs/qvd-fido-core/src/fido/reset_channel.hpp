#pragma once
// The factory reset's own CTAPHID exchange with one open key: a channel allocation of its own
// (3 s, its own texts) and packets read one at a time with a short limit, so that the reset can
// look at its cancel between reads. Packets of other channels and INIT replies to another
// program's nonce are passed over: other programs may use the same key.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

#include "ctaphid/framing.hpp"
#include "qvd/clock.hpp"
#include "qvd/hid.hpp"
#include "qvd/result.hpp"

namespace qvd::fido {

// The start of an initialisation packet on the channel: its command and its first data byte
// (a CTAP status, a keep-alive status or a CTAPHID error code).
struct ResetPacket {
  std::uint8_t command = 0;
  std::uint8_t first_byte = 0;
};

class ResetChannel {
 public:
  // Allocates a channel on `device`. Fails with the reset's INIT texts.
  static Result<ResetChannel> allocate(HidDevice& device, Clock& clock);

  // Writes one message on the channel; fails with the HID error's text as it stands.
  Result<void> send(std::uint8_t command, std::span<const std::uint8_t> message);
  // One read of at most `limit`: the packet it brought when that is ours, else nothing. Fails
  // with the HID error's text as it stands.
  Result<std::optional<ResetPacket>> read_packet(std::chrono::milliseconds limit);

  Clock& clock() { return *clock_; }

 private:
  ResetChannel(HidDevice& device, Clock& clock, const ctaphid::ChannelId& cid)
      : device_(&device), clock_(&clock), cid_(cid) {}

  HidDevice* device_;
  Clock* clock_;
  ctaphid::ChannelId cid_;
};

}  // namespace qvd::fido
