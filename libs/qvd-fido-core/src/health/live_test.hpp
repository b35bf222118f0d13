#pragma once
// The part of the health check that proves the key still works end to end: a throw-away
// credential on the health check's own relying party (first touch), an assertion with it
// (second touch), and the assertion's signature checked with the credential's public key. The
// credential is not resident, so the key stores nothing, and nothing keeps it afterwards.

#include <string>

#include "health/findings.hpp"
#include "qvd/requests.hpp"
#include "qvd/result.hpp"
#include "qvd/service.hpp"

namespace qvd::health {

// Progress of the health check, by step name ("reading", "waitingForRegisterTouch", ...).
using ProgressStep = void (*)(const EventSink& sink, std::string_view step);

// One outcome of the live test, or a failure that ends the whole check: a wrong or blocked PIN,
// the key that cannot be opened again for the assertion, or no random bytes for client data.
// `pin` is given only when the check uses it. Both halves open only `key`.
Result<LiveOutcome> run_live_test(DeviceService& service, const std::string& key, const OptionalPin& pin,
                                  const EventSink& sink, ProgressStep progress);

}  // namespace qvd::health
