#include "fido/request_context.hpp"

#include <variant>

namespace qvd::fido {
namespace {

// The signal that the kind's cancel request stops; none for the kinds nothing cancels.
CancelSignal* watched_signal(CoreState& state, const ServiceRequest& request) {
  if (std::holds_alternative<StartBioEnroll>(request)) return &state.bio_enroll_cancel;
  if (std::holds_alternative<StartResetWizard>(request) || std::holds_alternative<ResetDevice>(request)) {
    return &state.reset_cancel;
  }
  return nullptr;
}

}  // namespace

RequestContext begin_request(DeviceService& service, const ServiceRequest& request, EventSink events) {
  CancelSignal* signal = watched_signal(service.state(), request);
  return RequestContext{
      .service = service,
      .events = events,
      .cancel = signal ? signal->start() : std::stop_token(),
      .clock = service.clock(),
  };
}

}  // namespace qvd::fido
