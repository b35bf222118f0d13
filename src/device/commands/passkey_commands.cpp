// The passkeys (discoverable credentials) on the key: slot counts, the list, deletion.

#include "device/commands/command_bodies.hpp"

namespace zo::device {
namespace {

// The PIN is optional here, so the request is built with or without one; only a failed reading of
// the argument stops the command before a body exists.
qvd::Result<TaskBody> get_passkey_metadata(CommandArgs& args, const DeviceCommandEnv& env) {
  auto pin = args.optional_secret("pin");
  if (!pin) return pin.failure();
  // The lambda fixes the argument type, so the call picks the matching to_json; the bare name of
  // an overloaded function could not be deduced as Writer.
  return reply_body(env, qvd::GetPasskeyMetadata{.pin = std::move(*pin)}, readers::passkey_metadata,
                    [](const PasskeyMetadataDto& metadata) { return to_json(metadata); });
}

qvd::Result<TaskBody> list_passkeys(CommandArgs& args, const DeviceCommandEnv& env) {
  auto pin = args.optional_secret("pin");
  if (!pin) return pin.failure();
  return reply_body(env, qvd::ListPasskeys{.pin = std::move(*pin)}, readers::passkey_list,
                    [](const std::vector<qvd::PasskeyEntryDto>& passkeys) { return to_json(passkeys); });
}

// The credential id is read first, so when both arguments are unreadable its failure is the one
// answered. The id goes into the request exactly as given, with no check of its form here.
qvd::Result<TaskBody> delete_passkey(CommandArgs& args, const DeviceCommandEnv& env) {
  auto credential_id = args.text("credentialId");
  if (!credential_id) return credential_id.failure();
  auto pin = args.optional_secret("pin");
  if (!pin) return pin.failure();
  return null_body(env, qvd::DeletePasskey{.credential_id = std::move(*credential_id), .pin = std::move(*pin)});
}

}  // namespace

void add_passkey_commands(std::vector<DeviceCommand>& table) {
  table.push_back({"get_passkey_metadata", {arg::optional_secret("pin")}, get_passkey_metadata});
  table.push_back({"list_passkeys", {arg::optional_secret("pin")}, list_passkeys});
  table.push_back({"delete_passkey", {arg::text("credentialId"), arg::optional_secret("pin")}, delete_passkey});
}

}  // namespace zo::device
