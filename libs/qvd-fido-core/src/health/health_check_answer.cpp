// runHealthCheck: the report as JSON, or the failure that ended the run as it stands.

#include "fido/request_handlers.hpp"
#include "health/health_check.hpp"

namespace qvd::fido {

ServiceAnswer answer(const RequestContext& context, RunHealthCheck& request) {
  auto report = health::perform_health_check(context, request);
  request.ledger.clear();
  if (!report) return report.failure();
  return to_json(*report);
}

}  // namespace qvd::fido
