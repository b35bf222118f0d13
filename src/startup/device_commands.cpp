// The key commands: status and selection, information, PIN, options, passkeys, fingerprints
// and reset. Each body sends its device request through the device client; the two whose
// progress the window shows (fingerprint enrolment, reset wizard) give the request the
// application's event sink, every other one the discarding sink.

#include "device/app_events.hpp"
#include "device/reply_readers.hpp"
#include "startup/command_table.hpp"

namespace zo {
namespace {

using device::DeviceClient;
namespace readers = device::readers;

// Sends the request and turns any successful reply into JSON null, so the page learns only that it
// worked. A failure from the client is passed on unchanged.
qvd::Result<qvd::Json> expect_null(DeviceClient& client, qvd::ServiceRequest request, qvd::EventSink sink) {
  auto reply = client.send(std::move(request), sink, readers::null_reply);
  if (!reply) return reply.failure();
  return qvd::Json(nullptr);
}

// Shared by get_device_status and select_device, so both answer the page with the same JSON shape.
// It takes the whole result, which lets a failed send pass straight through.
qvd::Result<qvd::Json> status_answer(qvd::Result<qvd::DeviceStatusEvent> status) {
  if (!status) return status.failure();
  return qvd::to_json(*status);
}

// A body that sends one request built from the read arguments and answers null.
CommandBody null_body(const CommandEnv& env, qvd::ServiceRequest request) {
  // The body owns the request but only refers to the client, which must therefore outlive it. The
  // lambda is not mutable: expect_null receives a copy and the stored request stays as it was
  // built.
  return [&client = env.client, request = std::move(request)] {
    return expect_null(client, request, qvd::discarding_sink());
  };
}

qvd::Result<CommandBody> get_device_status(CommandArgs&, const CommandEnv& env) {
  return CommandBody([&client = env.client] {
    return status_answer(client.send(qvd::GetDeviceStatus{}, qvd::discarding_sink(), readers::device_status));
  });
}

// The argument is read while the command is planned, before a body exists, so an unusable deviceId
// is answered without any request going to the device.
qvd::Result<CommandBody> select_device(CommandArgs& args, const CommandEnv& env) {
  auto device_id = args.text("deviceId");
  if (!device_id) return device_id.failure();
  return CommandBody([&client = env.client, device_id = std::move(*device_id)] {
    return status_answer(
        client.send(qvd::SelectDevice{.device_id = device_id}, qvd::discarding_sink(), readers::device_status));
  });
}

qvd::Result<CommandBody> get_device_info(CommandArgs&, const CommandEnv& env) {
  // The return type is spelled out because the two returns differ in type, a failure and a JSON
  // value, and a lambda cannot deduce one type from both.
  return CommandBody([&client = env.client]() -> qvd::Result<qvd::Json> {
    auto info = client.send(qvd::GetDeviceInfo{}, qvd::discarding_sink(), readers::Record{"DeviceInfoDto"});
    // Must come before the field is added below: a failed result holds no record to write into.
    if (!info) return info.failure();
    // The metadata entry of the key's AAGUID; none until the metadata service is in the build.
    (*info)["mds"] = nullptr;
    return std::move(*info);
  });
}

qvd::Result<CommandBody> set_pin(CommandArgs& args, const CommandEnv& env) {
  auto pin = args.secret("pin");
  if (!pin) return pin.failure();
  return null_body(env, qvd::SetPin{.pin = std::move(*pin)});
}

// currentPin is read first, so when both arguments are unusable the page is told about currentPin
// alone.
qvd::Result<CommandBody> change_pin(CommandArgs& args, const CommandEnv& env) {
  auto current_pin = args.secret("currentPin");
  if (!current_pin) return current_pin.failure();
  auto new_pin = args.secret("newPin");
  if (!new_pin) return new_pin.failure();
  return null_body(env, qvd::ChangePin{.current_pin = std::move(*current_pin), .new_pin = std::move(*new_pin)});
}

qvd::Result<CommandBody> get_pin_retries(CommandArgs&, const CommandEnv& env) {
  return CommandBody([&client = env.client]() -> qvd::Result<qvd::Json> {
    auto retries = client.send(qvd::GetPinRetries{}, qvd::discarding_sink(), readers::optional_int32);
    if (!retries) return retries.failure();
    // Two layers: the outer result was checked above, and this tests whether the optional inside
    // holds a count, not whether the count is non-zero. A count of 0 is answered as 0; only an
    // empty optional becomes null.
    return *retries ? qvd::Json(**retries) : qvd::Json(nullptr);
  });
}

// `!pin` asks whether reading the argument failed. Whatever optional_secret gives otherwise goes
// into the request unexamined, and the range of minLength is left to args.byte.
qvd::Result<CommandBody> set_min_pin_length(CommandArgs& args, const CommandEnv& env) {
  auto pin = args.optional_secret("pin");
  if (!pin) return pin.failure();
  auto min_length = args.byte("minLength");
  if (!min_length) return min_length.failure();
  return null_body(env, qvd::SetMinPinLength{.pin = std::move(*pin), .min_length = *min_length});
}

qvd::Result<CommandBody> force_change_pin(CommandArgs& args, const CommandEnv& env) {
  auto pin = args.secret("pin");
  if (!pin) return pin.failure();
  return null_body(env, qvd::ForceChangePin{.pin = std::move(*pin)});
}

// The request carries just the PIN and the answer is null, so neither of them says which state the
// option ends up in.
qvd::Result<CommandBody> toggle_always_uv(CommandArgs& args, const CommandEnv& env) {
  auto pin = args.secret("pin");
  if (!pin) return pin.failure();
  return null_body(env, qvd::ToggleAlwaysUv{.pin = std::move(*pin)});
}

// A body that sends one request and answers the reply as read by `read`.
template <class Reader>
CommandBody reply_body(const CommandEnv& env, qvd::ServiceRequest request, Reader read) {
  // The counterpart of null_body: what `read` makes of the reply is the answer itself, so a reader
  // used here must yield JSON. That is why get_pin_retries, whose reader gives an optional number,
  // builds its own body.
  return [&client = env.client, request = std::move(request), read] { return client.send(request, qvd::discarding_sink(), read); };
}

qvd::Result<CommandBody> get_passkey_metadata(CommandArgs& args, const CommandEnv& env) {
  auto pin = args.optional_secret("pin");
  if (!pin) return pin.failure();
  return reply_body(env, qvd::GetPasskeyMetadata{.pin = std::move(*pin)}, readers::Record{"PasskeyMetadataDto"});
}

qvd::Result<CommandBody> list_passkeys(CommandArgs& args, const CommandEnv& env) {
  auto pin = args.optional_secret("pin");
  if (!pin) return pin.failure();
  return reply_body(env, qvd::ListPasskeys{.pin = std::move(*pin)}, readers::RecordList{"PasskeyEntryDto"});
}

// Both arguments are moved into the request before the body is made. The body must not refer to
// `args`, which is local to the planning task and may be gone when the pool runs the body.
qvd::Result<CommandBody> delete_passkey(CommandArgs& args, const CommandEnv& env) {
  auto credential_id = args.text("credentialId");
  if (!credential_id) return credential_id.failure();
  auto pin = args.optional_secret("pin");
  if (!pin) return pin.failure();
  return null_body(env, qvd::DeletePasskey{.credential_id = std::move(*credential_id), .pin = std::move(*pin)});
}

qvd::Result<CommandBody> get_bio_sensor_info(CommandArgs&, const CommandEnv& env) {
  return reply_body(env, qvd::GetBioSensorInfo{}, readers::Record{"BioSensorInfoDto"});
}

// The fingerprint bodies answer what the key holds; the names kept on this computer
// (fingerprints.json) join them with the authenticator-management commands.
qvd::Result<CommandBody> list_fingerprints(CommandArgs& args, const CommandEnv& env) {
  // The fingerprint commands that take a PIN read it with `secret`, whereas the passkey commands
  // use `optional_secret`.
  auto pin = args.secret("pin");
  if (!pin) return pin.failure();
  return reply_body(env, qvd::ListFingerprints{.pin = std::move(*pin)}, readers::RecordList{"FingerprintEntryDto"});
}

// The arguments are read in the order templateId, name, pin, and the first failure ends the
// planning, so the page gets one rejection at a time.
qvd::Result<CommandBody> set_fingerprint_name(CommandArgs& args, const CommandEnv& env) {
  auto template_id = args.text("templateId");
  if (!template_id) return template_id.failure();
  auto name = args.text("name");
  if (!name) return name.failure();
  auto pin = args.secret("pin");
  if (!pin) return pin.failure();
  return null_body(env, qvd::SetFingerprintName{
                            .template_id = std::move(*template_id), .name = std::move(*name), .pin = std::move(*pin)});
}

qvd::Result<CommandBody> remove_fingerprint(CommandArgs& args, const CommandEnv& env) {
  auto template_id = args.text("templateId");
  if (!template_id) return template_id.failure();
  auto pin = args.secret("pin");
  if (!pin) return pin.failure();
  return null_body(env, qvd::RemoveFingerprint{.template_id = std::move(*template_id), .pin = std::move(*pin)});
}

qvd::Result<CommandBody> start_bio_enroll(CommandArgs& args, const CommandEnv& env) {
  auto pin = args.secret("pin");
  if (!pin) return pin.failure();
  auto friendly_name = args.optional_text("friendlyName");
  if (!friendly_name) return friendly_name.failure();
  // The emitter is copied into the body because `env` is only borrowed during planning; the task
  // that holds it may have ended before the body runs.
  return CommandBody([&client = env.client, window = env.app.emit,
                      request = qvd::StartBioEnroll{.pin = std::move(*pin), .friendly_name = std::move(*friendly_name)}] {
    // Lives on the body's stack until send has returned, so the sink taken from it has its object
    // behind it for the whole enrolment.
    device::AppEventSink events(window);
    return client.send(request, events.sink(), readers::Record{"FingerprintEntryDto"});
  });
}

// Goes through the same client as the enrolment it ends, whose own send may still be in progress
// on another pool thread. The client therefore has to accept overlapping sends.
qvd::Result<CommandBody> cancel_bio_enroll(CommandArgs&, const CommandEnv& env) {
  return null_body(env, qvd::CancelBioEnroll{});
}

// Progress reaches the window as events while send runs; the command's own answer is null and
// comes only after send has returned.
qvd::Result<CommandBody> start_reset_wizard(CommandArgs&, const CommandEnv& env) {
  return CommandBody([&client = env.client, window = env.app.emit] {
    device::AppEventSink events(window);
    return expect_null(client, qvd::StartResetWizard{}, events.sink());
  });
}

qvd::Result<CommandBody> cancel_reset(CommandArgs&, const CommandEnv& env) { return null_body(env, qvd::CancelReset{}); }

// Unlike start_reset_wizard, this uses the discarding sink, so its request puts no progress events
// in front of the window.
qvd::Result<CommandBody> reset_device(CommandArgs&, const CommandEnv& env) { return null_body(env, qvd::ResetDevice{}); }

}  // namespace

// Each row pairs the name the page sends with the function that plans the command. A row's
// function runs once per call and returns a new body, so calls share no request data.
void add_device_commands(std::vector<TaskCommand>& table) {
  table.push_back({"get_device_status", get_device_status});
  table.push_back({"select_device", select_device});
  table.push_back({"get_device_info", get_device_info});
  table.push_back({"set_pin", set_pin});
  table.push_back({"change_pin", change_pin});
  table.push_back({"get_pin_retries", get_pin_retries});
  table.push_back({"set_min_pin_length", set_min_pin_length});
  table.push_back({"force_change_pin", force_change_pin});
  table.push_back({"toggle_always_uv", toggle_always_uv});
  table.push_back({"get_passkey_metadata", get_passkey_metadata});
  table.push_back({"list_passkeys", list_passkeys});
  table.push_back({"delete_passkey", delete_passkey});
  table.push_back({"get_bio_sensor_info", get_bio_sensor_info});
  table.push_back({"list_fingerprints", list_fingerprints});
  table.push_back({"set_fingerprint_name", set_fingerprint_name});
  table.push_back({"remove_fingerprint", remove_fingerprint});
  table.push_back({"start_bio_enroll", start_bio_enroll});
  // The third field is the rule that start_task hands to answer_task with the outcome. Rows
  // without it take the default of TaskCommand.
  table.push_back({"cancel_bio_enroll", cancel_bio_enroll, AnswerRule::always_null});
  table.push_back({"start_reset_wizard", start_reset_wizard});
  table.push_back({"cancel_reset", cancel_reset, AnswerRule::always_null});
  table.push_back({"reset_device", reset_device});
}

}  // namespace zo
