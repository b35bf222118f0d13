#pragma once
// The console's "ctap-keepalive" event: the key is still working on the request, or waits for a
// touch; the window shows the message while the command runs.

#include <cstdint>
#include <string>
#include <string_view>

#include "qvd/service.hpp"

namespace qvd::console {

inline constexpr std::string_view kCtapKeepaliveEvent = "ctap-keepalive";

// "処理中 (Processing)..." for 1, the touch prompt for 2, "KeepAlive status: 0x{:02X}" otherwise.
std::string keepalive_message(std::uint8_t status);

// Emits {"status", "message"} through the request's sink.
void emit_ctap_keepalive(const EventSink& sink, std::uint8_t status, std::string_view message);

}  // namespace qvd::console
