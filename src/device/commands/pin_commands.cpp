// The key's PIN: set a first one, change it, read the retries left.

#include "device/commands/command_bodies.hpp"

namespace zo::device {
namespace {

// The PIN's length and content are not checked here; a refusal arrives as the client's failure
// when the body runs.
qvd::Result<TaskBody> set_pin(CommandArgs& args, const DeviceCommandEnv& env) {
  auto pin = args.secret("pin");
  if (!pin) return pin.failure();
  return null_body(env, qvd::SetPin{.pin = std::move(*pin)});
}

// Both PINs are read before the body is built, the current one first, so its failure wins when
// both are unreadable. They are not compared with each other.
qvd::Result<TaskBody> change_pin(CommandArgs& args, const DeviceCommandEnv& env) {
  auto current_pin = args.secret("currentPin");
  if (!current_pin) return current_pin.failure();
  auto new_pin = args.secret("newPin");
  if (!new_pin) return new_pin.failure();
  return null_body(env, qvd::ChangePin{.current_pin = std::move(*current_pin), .new_pin = std::move(*new_pin)});
}

qvd::Result<TaskBody> get_pin_retries(CommandArgs&, const DeviceCommandEnv& env) {
  // or_null is a template, so its type is spelled out to let it be passed as the writer.
  return reply_body(env, qvd::GetPinRetries{}, readers::optional_int32, qvd::or_null<std::int32_t>);
}

}  // namespace

void add_pin_commands(std::vector<DeviceCommand>& table) {
  table.push_back({"set_pin", {arg::secret("pin")}, set_pin});
  table.push_back({"change_pin", {arg::secret("currentPin"), arg::secret("newPin")}, change_pin});
  table.push_back({"get_pin_retries", {}, get_pin_retries});
}

}  // namespace zo::device
