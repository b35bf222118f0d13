// The key's fingerprints: the sensor, the enrolled templates, naming and removing one, and the
// enrolment, whose progress the window shows. The bodies answer what the key holds; the names
// kept on this computer (fingerprints.json) join them with the authenticator-management
// commands.

#include "device/commands/command_bodies.hpp"

namespace zo::device {
namespace {

qvd::Result<TaskBody> get_bio_sensor_info(CommandArgs&, const DeviceCommandEnv& env) {
  return reply_body(env, qvd::GetBioSensorInfo{}, readers::Record{"BioSensorInfoDto"});
}

qvd::Result<TaskBody> list_fingerprints(CommandArgs& args, const DeviceCommandEnv& env) {
  auto pin = args.secret("pin");
  if (!pin) return pin.failure();
  return reply_body(env, qvd::ListFingerprints{.pin = std::move(*pin)}, readers::RecordList{"FingerprintEntryDto"});
}

qvd::Result<TaskBody> set_fingerprint_name(CommandArgs& args, const DeviceCommandEnv& env) {
  auto template_id = args.text("templateId");
  if (!template_id) return template_id.failure();
  auto name = args.text("name");
  if (!name) return name.failure();
  auto pin = args.secret("pin");
  if (!pin) return pin.failure();
  return null_body(env, qvd::SetFingerprintName{
                            .template_id = std::move(*template_id), .name = std::move(*name), .pin = std::move(*pin)});
}

qvd::Result<TaskBody> remove_fingerprint(CommandArgs& args, const DeviceCommandEnv& env) {
  auto template_id = args.text("templateId");
  if (!template_id) return template_id.failure();
  auto pin = args.secret("pin");
  if (!pin) return pin.failure();
  return null_body(env, qvd::RemoveFingerprint{.template_id = std::move(*template_id), .pin = std::move(*pin)});
}

// Reports bio-enroll-progress to the window while the user touches the sensor.
qvd::Result<TaskBody> start_bio_enroll(CommandArgs& args, const DeviceCommandEnv& env) {
  auto pin = args.secret("pin");
  if (!pin) return pin.failure();
  auto friendly_name = args.optional_text("friendlyName");
  if (!friendly_name) return friendly_name.failure();
  return TaskBody([&client = env.client, window = env.window,
                   request = qvd::StartBioEnroll{.pin = std::move(*pin), .friendly_name = std::move(*friendly_name)}] {
    AppEventSink events(window);
    return client.send(request, events.sink(), readers::Record{"FingerprintEntryDto"});
  });
}

qvd::Result<TaskBody> cancel_bio_enroll(CommandArgs&, const DeviceCommandEnv& env) {
  return null_body(env, qvd::CancelBioEnroll{});
}

}  // namespace

void add_fingerprint_commands(std::vector<DeviceCommand>& table) {
  table.push_back({"get_bio_sensor_info", {}, get_bio_sensor_info});
  table.push_back({"list_fingerprints", {arg::secret("pin")}, list_fingerprints});
  table.push_back({"set_fingerprint_name", {arg::text("templateId"), arg::text("name"), arg::secret("pin")},
                   set_fingerprint_name});
  table.push_back({"remove_fingerprint", {arg::text("templateId"), arg::secret("pin")}, remove_fingerprint});
  table.push_back({"start_bio_enroll", {arg::secret("pin"), arg::optional_text("friendlyName")}, start_bio_enroll});
  table.push_back({"cancel_bio_enroll", {}, cancel_bio_enroll, pipeline::AnswerRule::always_null});
}

}  // namespace zo::device
