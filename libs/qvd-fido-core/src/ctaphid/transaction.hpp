#pragma once
// One CTAPHID request/reply exchange on an open HID device.

#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

#include "ctaphid/framing.hpp"
#include "qvd/clock.hpp"
#include "qvd/hid.hpp"
#include "qvd/result.hpp"

namespace qvd::ctaphid {

// Writes the whole message, then waits up to `budget` for the reply's first packet (keep-alives
// do not extend it) and collects the rest, each continuation packet within 1000 ms of the last
// one and in sequence. Packets of other channels, INIT replies to another program's nonce and
// reads too short for a header are skipped, so other programs may use the same key. A message over kMaxMessageSize is refused before
// anything is written. Returns exactly the reply's BCNT bytes, or the failure: a Timeout when
// the first packet does not come within the budget or the rest stalls.
Result<std::vector<std::uint8_t>> ctaphid_transact(HidDevice& device, Clock& clock, const ChannelId& cid,
                                                   std::uint8_t command, std::span<const std::uint8_t> message,
                                                   std::chrono::seconds budget);

}  // namespace qvd::ctaphid
