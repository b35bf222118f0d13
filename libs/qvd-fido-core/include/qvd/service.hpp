#pragma once
// The device service: the single entry point of the device core. A caller builds one
// ServiceRequest, hands it over with an event sink and gets JSON or an error text back,
// synchronously on its own thread. Inside, every request body receives a RequestContext
// (fido/request_context.hpp) made from the sink, the service's clock and, for a long request,
// the cancel signal below that its cancel request stops.

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "qvd/cancel_signal.hpp"
#include "qvd/clock.hpp"
#include "qvd/hid.hpp"
#include "qvd/json.hpp"
#include "qvd/requests.hpp"
#include "qvd/result.hpp"

namespace qvd {

// Progress events of long requests. The core calls emit only on the request's own thread and
// never keeps the sink beyond the request.
struct EventSink {
  void* context = nullptr;
  void (*emit)(void* context, std::string_view event, Json payload) = nullptr;
};

// Releases the payload and does nothing else.
void discard_event(void* context, std::string_view event, Json payload);
inline EventSink discarding_sink() { return EventSink{nullptr, &discard_event}; }

using ServiceAnswer = Result<Json>;

// What the core keeps between requests, and nothing else.
struct CoreState {
  std::mutex device_lock;  // serialises every exchange with every key
  std::mutex selection_lock;
  std::optional<std::string> selected_device_id;  // guarded by selection_lock
  std::atomic<bool> reset_wizard_active{false};  // polls answer null while it is set
  CancelSignal reset_cancel;       // cancelReset stops startResetWizard
  CancelSignal bio_enroll_cancel;  // cancelBioEnroll stops startBioEnroll
};

class DeviceService {
 public:
  DeviceService(HidBackend& hid, Clock& clock) : hid_(hid), clock_(clock) {}
  DeviceService(const DeviceService&) = delete;
  DeviceService& operator=(const DeviceService&) = delete;

  // Runs one request to its end. Never throws; every key it opened is released before it returns.
  ServiceAnswer handle_request(ServiceRequest request, EventSink sink);

  CoreState& state() { return state_; }
  HidBackend& hid() { return hid_; }
  Clock& clock() { return clock_; }

 private:
  HidBackend& hid_;
  Clock& clock_;
  CoreState state_;
};

// The process's device service, on the platform's HID back end and the system clock.
// Made on first use.
DeviceService& process_device_service();
ServiceAnswer handle_request(ServiceRequest request, EventSink sink);

// Lets a test build choose the HID back end before the process service is first used.
void set_process_hid_backend(std::unique_ptr<HidBackend> backend);

}  // namespace qvd
