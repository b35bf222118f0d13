// The key's settings through authenticatorConfig: the minimum PIN length, a forced PIN change
// and always-UV.

#include "device/commands/command_bodies.hpp"

namespace zo::device {
namespace {

// `!pin` asks whether reading the argument failed, not whether a PIN was given; an absent one
// travels on inside the request.
qvd::Result<TaskBody> set_min_pin_length(CommandArgs& args, const DeviceCommandEnv& env) {
  auto pin = args.optional_secret("pin");
  if (!pin) return pin.failure();
  auto min_length = args.byte("minLength");
  if (!min_length) return min_length.failure();
  return null_body(env, qvd::SetMinPinLength{.pin = std::move(*pin), .min_length = *min_length});
}

// Unlike the minimum length, this requires a PIN: without a readable one no body is built and
// nothing is sent.
qvd::Result<TaskBody> force_change_pin(CommandArgs& args, const DeviceCommandEnv& env) {
  auto pin = args.secret("pin");
  if (!pin) return pin.failure();
  return null_body(env, qvd::ForceChangePin{.pin = std::move(*pin)});
}

// The request names no wanted state and the answer is null, so the caller cannot tell from it
// whether the option is now on or off.
qvd::Result<TaskBody> toggle_always_uv(CommandArgs& args, const DeviceCommandEnv& env) {
  auto pin = args.secret("pin");
  if (!pin) return pin.failure();
  return null_body(env, qvd::ToggleAlwaysUv{.pin = std::move(*pin)});
}

}  // namespace

void add_option_commands(std::vector<DeviceCommand>& table) {
  table.push_back({"set_min_pin_length", {arg::optional_secret("pin"), arg::byte("minLength")}, set_min_pin_length});
  table.push_back({"force_change_pin", {arg::secret("pin")}, force_change_pin});
  table.push_back({"toggle_always_uv", {arg::secret("pin")}, toggle_always_uv});
}

}  // namespace zo::device
