// The answer of the raw console's kind: the console's record as JSON, its failure as it stands.

#include "console/raw_console.hpp"
#include "fido/request_handlers.hpp"
#include "qvd/ctap_console.hpp"

namespace qvd::fido {

ServiceAnswer answer(const RequestContext& context, ExecuteCtapCommand& request) {
  auto response = console::run_raw_ctap_command(context.service, request.request, context.events);
  if (!response) return response.failure();
  return to_json(*response);
}

}  // namespace qvd::fido
