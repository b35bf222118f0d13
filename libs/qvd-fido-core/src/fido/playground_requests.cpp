// The answers of the playground's three kinds: results as JSON objects whose byte strings are
// already hexadecimal texts, the PIN requirement as a JSON boolean.

#include "fido/playground_authenticate.hpp"
#include "fido/playground_register.hpp"
#include "fido/request_handlers.hpp"

namespace qvd::fido {

ServiceAnswer answer(const RequestContext& context, PlaygroundRegister& request) {
  auto result = handle_playground_register(context.service, request.request);
  if (!result) return result.failure();
  return to_json(*result);
}

ServiceAnswer answer(const RequestContext& context, PlaygroundAuthenticate& request) {
  auto result = handle_playground_authenticate(context.service, request.request);
  if (!result) return result.failure();
  return to_json(*result);
}

ServiceAnswer answer(const RequestContext& context, PlaygroundPinRequirement& request) {
  auto needed = handle_playground_pin_requirement(context.service, request.request);
  if (!needed) return needed.failure();
  return Json(*needed);
}

}  // namespace qvd::fido
