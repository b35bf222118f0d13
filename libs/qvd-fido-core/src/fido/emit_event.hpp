#pragma once
// How the long requests hand their progress events to the request's sink: only payloads that
// can be written as JSON are sent, since the window receives them as JSON text. One that
// cannot (text that is not UTF-8) is logged as "[EventSink] Failed to serialize event {}: {}"
// (warning, target qvd_fido_core::device::events) and dropped; the request goes on.

#include <string_view>

#include "qvd/json.hpp"
#include "qvd/service.hpp"

namespace qvd::fido {

inline constexpr std::string_view kEventsLogTarget = "qvd_fido_core::device::events";

void emit_event(const EventSink& sink, std::string_view event, Json payload);

}  // namespace qvd::fido
