// Which keys are connected and which one is selected, and the selected key's information.

#include "device/commands/command_bodies.hpp"
#include "device/fetch_device_info.hpp"
#include "mds/lookup.hpp"

namespace zo::device {
namespace {

qvd::Result<TaskBody> get_device_status(CommandArgs&, const DeviceCommandEnv& env) {
  return TaskBody([&client = env.client] {
    return status_answer(client.send(qvd::GetDeviceStatus{}, qvd::discarding_sink(), readers::device_status));
  });
}

qvd::Result<TaskBody> select_device(CommandArgs& args, const DeviceCommandEnv& env) {
  auto device_id = args.text("deviceId");
  if (!device_id) return device_id.failure();
  return TaskBody([&client = env.client, device_id = std::move(*device_id)] {
    return status_answer(
        client.send(qvd::SelectDevice{.device_id = device_id}, qvd::discarding_sink(), readers::device_status));
  });
}

// The key's information and the metadata entry of its model. The lookup never fails: it answers
// none for an AAGUID it cannot normalise (the empty one of a U2F-only key), when no metadata is
// stored, or when the model is not in it.
qvd::Result<TaskBody> get_device_info(CommandArgs&, const DeviceCommandEnv& env) {
  return TaskBody([&client = env.client, metadata = mds::process_mds_service()]() -> qvd::Result<qvd::Json> {
    auto info = fetch_device_info(client);
    if (!info) return info.failure();
    const std::optional<mds::MdsLookupResult> entry = mds::lookup_mds_entry(*metadata, info->aaguid);
    qvd::Json answer = to_json(*info);
    answer["mds"] = entry ? mds::to_json(*entry) : qvd::Json(nullptr);
    return answer;
  });
}

}  // namespace

void add_status_commands(std::vector<DeviceCommand>& table) {
  table.push_back({"get_device_status", {}, get_device_status});
  table.push_back({"select_device", {arg::text("deviceId")}, select_device});
  table.push_back({"get_device_info", {}, get_device_info});
}

}  // namespace zo::device
