// Which keys are connected and which one is selected, and the selected key's information.

#include "device/commands/command_bodies.hpp"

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

qvd::Result<TaskBody> get_device_info(CommandArgs&, const DeviceCommandEnv& env) {
  return TaskBody([&client = env.client]() -> qvd::Result<qvd::Json> {
    auto info = client.send(qvd::GetDeviceInfo{}, qvd::discarding_sink(), readers::Record{"DeviceInfoDto"});
    if (!info) return info.failure();
    // The metadata entry of the key's AAGUID; none until the metadata service is in the build.
    (*info)["mds"] = nullptr;
    return std::move(*info);
  });
}

}  // namespace

void add_status_commands(std::vector<DeviceCommand>& table) {
  table.push_back({"get_device_status", {}, get_device_status});
  table.push_back({"select_device", {arg::text("deviceId")}, select_device});
  table.push_back({"get_device_info", {}, get_device_info});
}

}  // namespace zo::device
