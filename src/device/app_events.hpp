#pragma once
// Events from the back end to the window: the device core's progress events of a request and
// the device monitor's status (their names: device/events.hpp, devtools/devtools_events.hpp).

#include <functional>
#include <string>
#include <string_view>

#include "qvd/json.hpp"
#include "qvd/result.hpp"
#include "qvd/service.hpp"

namespace zo::device {

// Hands an event to every page of the window (AppHandle::emit in the program). Safe to call
// from any thread.
using WindowEmit = std::function<void(std::string event, const qvd::Json& payload)>;

// An event name may hold only letters and digits (of any script), '-', '/', ':' and '_'.
bool is_valid_event_name(std::string_view name);

// Checks the name, writes the payload as compact JSON and delivers it. Fails, without
// delivering, with the reason when the name is not allowed or the payload cannot be written.
qvd::Result<void> deliver_event(const WindowEmit& window, std::string_view event, const qvd::Json& payload);

// The sink of the requests whose progress the window shows. Lives for one request; the device
// core calls it on the request's thread. An event that cannot be delivered is logged as
// "[EventSink] Failed to emit {event}: {reason}" and the request goes on.
class AppEventSink {
 public:
  explicit AppEventSink(WindowEmit window) : window_(std::move(window)) {}
  AppEventSink(const AppEventSink&) = delete;
  AppEventSink& operator=(const AppEventSink&) = delete;

  qvd::EventSink sink() { return qvd::EventSink{this, &emit_app_event}; }

  // The sink's emit function; `context` is the AppEventSink.
  static void emit_app_event(void* context, std::string_view event, qvd::Json payload);

 private:
  WindowEmit window_;
};

}  // namespace zo::device
