#pragma once
// At debug level, one line per HID frame between the program and a key: which way it went, its
// channel, its kind (an initialisation packet with its command and declared length, or a
// continuation with its sequence number) and when, on the monotonic clock the transport's
// deadlines use. Never the payload: it can carry a PIN's hash or a token. With these lines a
// stall between two frames shows on which side of the program it lies.

#include <cstdint>
#include <span>
#include <string_view>

#include "qvd/clock.hpp"

namespace qvd::ctaphid {

inline constexpr std::string_view kTransportLogTarget = "qvd_fido_core::ctaphid";

// `packet` starts at the channel id (no report id in front).
void log_frame_sent(std::span<const std::uint8_t> packet, Clock::time_point at);
void log_frame_received(std::span<const std::uint8_t> packet, Clock::time_point at);

}  // namespace qvd::ctaphid
