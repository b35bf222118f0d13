#include "qvd/device_status.hpp"

namespace qvd {

Json to_json(const ConnectedDeviceDto& device) {
  Json out = Json::object();
  out["id"] = device.id;
  out["productName"] = device.product_name;
  out["vid"] = device.vid;
  out["pid"] = device.pid;
  return out;
}

Json to_json(const DeviceStatusEvent& status) {
  Json devices = Json::array();
  for (const ConnectedDeviceDto& device : status.devices) devices.push_back(to_json(device));
  Json out = Json::object();
  out["connected"] = status.connected;
  out["deviceCount"] = status.device_count;
  out["productName"] = or_null(status.product_name);
  out["devices"] = std::move(devices);
  out["selectedDeviceId"] = or_null(status.selected_device_id);
  out["serviceUnavailable"] = status.service_unavailable;
  return out;
}

}  // namespace qvd
