#pragma once
// What every request body receives besides its own arguments. The long requests (fingerprint
// enrolment, the reset wizard, later the health check and the raw console) report progress
// through `events`, wait and keep their deadlines on `clock`, and stop when `cancel` is
// stopped; the short ones use `service` only. Made once per request by the dispatch and never
// kept beyond it.

#include <stop_token>

#include "qvd/clock.hpp"
#include "qvd/requests.hpp"
#include "qvd/service.hpp"

namespace qvd::fido {

struct RequestContext {
  DeviceService& service;  // the keys, the device lock and the selection
  EventSink events;        // called only on the request's own thread
  std::stop_token cancel;  // cannot stop for a kind that no cancel request names
  Clock& clock;            // the service's clock
};

// The context for `request`. A kind that a cancel request names starts its cancel signal here,
// before its body runs, so a stale cancel never reaches the body.
RequestContext begin_request(DeviceService& service, const ServiceRequest& request, EventSink events);

}  // namespace qvd::fido
