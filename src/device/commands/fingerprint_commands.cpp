// The key's fingerprints: the sensor, the enrolled templates, naming and removing one, and the
// enrolment, whose progress the window shows. Many keys keep no name for a fingerprint, or only
// a short one, so a name given here is also kept on this computer (fingerprint_names.hpp) and
// the list shows it in place of the key's. The local names never fail a command: a store that
// cannot be read or written leaves the key's names showing.
//
// Log lines: only set_fingerprint_name's warning when the key did not take the name; the device
// client logs every request.

#include <algorithm>

#include "app_log/app_log.hpp"
#include "device/commands/command_bodies.hpp"
#include "device/fingerprint_readers.hpp"
#include "qvd/text.hpp"

namespace zo::device {
namespace {

qvd::Json entries_json(const std::vector<qvd::FingerprintEntryDto>& entries) {
  qvd::Json list = qvd::Json::array();
  for (const qvd::FingerprintEntryDto& entry : entries) list.push_back(qvd::to_json(entry));
  return list;
}

// A stored name that is not blank replaces the key's, the ids compared exactly.
void lay_stored_names_over(std::vector<qvd::FingerprintEntryDto>& entries, const FingerprintNameMap& names) {
  for (qvd::FingerprintEntryDto& entry : entries) {
    const auto stored = names.find(entry.template_id);
    if (stored != names.end() && !qvd::trim_white_space(stored->second).empty()) entry.friendly_name = stored->second;
  }
}

qvd::Result<TaskBody> get_bio_sensor_info(CommandArgs&, const DeviceCommandEnv& env) {
  return TaskBody([&client = env.client]() -> qvd::Result<qvd::Json> {
    auto info = client.send(qvd::GetBioSensorInfo{}, qvd::discarding_sink(), readers::bio_sensor_info);
    if (!info) return info.failure();
    return qvd::to_json(*info);
  });
}

qvd::Result<TaskBody> list_fingerprints(CommandArgs& args, const DeviceCommandEnv& env) {
  auto pin = args.secret("pin");
  if (!pin) return pin.failure();
  return TaskBody([&client = env.client, data_folder = env.data_folder,
                   request = qvd::ListFingerprints{.pin = std::move(*pin)}]() -> qvd::Result<qvd::Json> {
    auto entries = client.send(request, qvd::discarding_sink(), readers::fingerprint_entries);
    if (!entries) return entries.failure();
    if (auto names = load_fingerprint_names(data_folder)) lay_stored_names_over(*entries, *names);
    return entries_json(*entries);
  });
}

// The name is kept here first and then offered to the key; the command succeeds either way.
qvd::Result<TaskBody> set_fingerprint_name(CommandArgs& args, const DeviceCommandEnv& env) {
  auto template_id = args.text("templateId");
  if (!template_id) return template_id.failure();
  auto name = args.text("name");
  if (!name) return name.failure();
  auto pin = args.secret("pin");
  if (!pin) return pin.failure();
  return TaskBody([&client = env.client, data_folder = env.data_folder,
                   request = qvd::SetFingerprintName{.template_id = std::move(*template_id),
                                                     .name = std::string(qvd::trim_white_space(*name)),
                                                     .pin = std::move(*pin)}]() -> qvd::Result<qvd::Json> {
    (void)save_fingerprint_name(data_folder, request.template_id, request.name);
    if (auto sent = expect_null(client, request, qvd::discarding_sink()); !sent) {
      app_log::warn(app_log::targets::commands,
                    "[set_fingerprint_name] Security key hardware rename skipped/failed ({}), stored in local database.",
                    sent.error());
    }
    return qvd::Json(nullptr);
  });
}

// The local name goes only once the key has removed the fingerprint: after a refusal the
// fingerprint is still there, and so is its name.
qvd::Result<TaskBody> remove_fingerprint(CommandArgs& args, const DeviceCommandEnv& env) {
  auto template_id = args.text("templateId");
  if (!template_id) return template_id.failure();
  auto pin = args.secret("pin");
  if (!pin) return pin.failure();
  return TaskBody([&client = env.client, data_folder = env.data_folder,
                   request = qvd::RemoveFingerprint{.template_id = std::move(*template_id),
                                                    .pin = std::move(*pin)}]() -> qvd::Result<qvd::Json> {
    auto removed = expect_null(client, request, qvd::discarding_sink());
    if (removed) (void)remove_fingerprint_name(data_folder, request.template_id);
    return removed;
  });
}

// Reports bio-enroll-progress to the window while the user touches the sensor. A name given
// (not blank) is kept here and answered as the new fingerprint's name.
qvd::Result<TaskBody> start_bio_enroll(CommandArgs& args, const DeviceCommandEnv& env) {
  auto pin = args.secret("pin");
  if (!pin) return pin.failure();
  auto friendly_name = args.optional_text("friendlyName");
  if (!friendly_name) return friendly_name.failure();
  return TaskBody([&client = env.client, window = env.window, data_folder = env.data_folder,
                   request = qvd::StartBioEnroll{.pin = std::move(*pin), .friendly_name = std::move(*friendly_name)}]()
                      -> qvd::Result<qvd::Json> {
    AppEventSink events(window);
    auto entry = client.send(request, events.sink(), readers::fingerprint_entry);
    if (!entry) return entry.failure();
    const std::string_view given = request.friendly_name ? qvd::trim_white_space(*request.friendly_name) : "";
    if (!given.empty()) {
      entry->friendly_name = std::string(given);
      (void)save_fingerprint_name(data_folder, entry->template_id, entry->friendly_name);
    }
    return qvd::to_json(*entry);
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
