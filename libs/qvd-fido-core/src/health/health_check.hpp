#pragma once
// The health check of the selected key (runHealthCheck): reads its information, the PIN the
// user typed, its passkey storage and fingerprints, runs the live test and reads the PIN
// retries again, then grades what it found. Each step opens the key on its own, so other key
// requests may run between steps; every step works on the key the first one opened.

#include "fido/request_context.hpp"
#include "qvd/health_check.hpp"
#include "qvd/requests.hpp"
#include "qvd/result.hpp"

namespace qvd::health {

inline constexpr std::string_view kHealthCheckProgressEvent = "health-check-progress";

// {"step": step} under "health-check-progress".
void emit_health_check_progress(const EventSink& sink, std::string_view step);

// The report, or the failure that ended the run (the key's information unreadable, a U2F-only
// key, a missing, wrong or blocked PIN, another key selected meanwhile, no random bytes).
Result<HealthCheckReportDto> perform_health_check(const fido::RequestContext& context, const RunHealthCheck& request);

}  // namespace qvd::health
