/*
 * Turns the page's arguments into device requests and the replies into answers. Arguments are read
 * at once, so a bad request fails before a task body exists. Register and authenticate read their
 * replies into records and write these back as JSON, so a reply that does not fit is an error and
 * is not passed on; the PIN question has a plain boolean reply.
 */
#include "devtools/playground_commands.hpp"

#include "device/commands/command_bodies.hpp"
#include "devtools/playground_requests.hpp"
#include "devtools/playground_result_reader.hpp"
#include "support/json_read.hpp"

namespace zo::devtools {
namespace {

// The records the service's reply was read into, written as the screen takes them.
const auto kAsJson = [](const auto& result) { return qvd::to_json(result); };

// Accepts only a JSON boolean; any other reply becomes a failure instead of being taken as true or
// false.
qvd::Result<qvd::Json> boolean_reply(const qvd::Json& reply) {
  auto needed = json_read::boolean(reply);
  if (!needed) return needed.failure();
  return qvd::Json(*needed);
}

}  // namespace

qvd::Result<TaskBody> playground_register(CommandArgs& args, const device::DeviceCommandEnv& env) {
  // The PIN is taken apart from the other members, as a secret, and its failure is reported before
  // theirs.
  auto pin = args.optional_secret_member("request", kPlaygroundRegisterShape, "pin");
  if (!pin) return pin.failure();
  auto request = args.record("request", kPlaygroundRegisterShape, read_playground_register_request);
  if (!request) return request.failure();
  // The request reader leaves the PIN unset, so without this line the PIN the user gave would
  // never reach the device request.
  request->pin = std::move(*pin);
  return device::reply_body(env, qvd::PlaygroundRegister{.request = std::move(*request)},
                            read_playground_register_result, kAsJson);
}

qvd::Result<TaskBody> playground_authenticate(CommandArgs& args, const device::DeviceCommandEnv& env) {
  auto pin = args.optional_secret_member("request", kPlaygroundAuthenticateShape, "pin");
  if (!pin) return pin.failure();
  auto request = args.record("request", kPlaygroundAuthenticateShape, read_playground_authenticate_request);
  if (!request) return request.failure();
  // As in registering, the reader returns an empty PIN that has to be filled in before the request
  // is sent.
  request->pin = std::move(*pin);
  return device::reply_body(env, qvd::PlaygroundAuthenticate{.request = std::move(*request)},
                            read_playground_authenticate_result, kAsJson);
}

qvd::Result<TaskBody> playground_pin_requirement(CommandArgs& args, const device::DeviceCommandEnv& env) {
  auto request = args.record("request", kPlaygroundPinCheckShape, read_playground_pin_check_request);
  if (!request) return request.failure();
  // No writer is passed here, since boolean_reply already gives JSON.
  return device::reply_body(env, qvd::PlaygroundPinRequirement{.request = std::move(*request)}, boolean_reply);
}

}  // namespace zo::devtools
