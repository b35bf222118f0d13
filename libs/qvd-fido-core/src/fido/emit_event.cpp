#include "fido/emit_event.hpp"

#include <string>

#include "fido/failure_rules.hpp"
#include "qvd/log.hpp"

namespace qvd::fido {

void emit_event(const EventSink& sink, std::string_view event, Json payload) {
  try {
    (void)payload.dump();
  } catch (const Json::exception& failure) {
    log(LogLevel::Warn, kEventsLogTarget, fill_slots("[EventSink] Failed to serialize event {}: {}", {event, failure.what()}));
    return;
  }
  sink.emit(sink.context, event, std::move(payload));
}

}  // namespace qvd::fido
