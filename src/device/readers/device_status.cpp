#include "device/readers/device_status.hpp"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "device/readers/record_members.hpp"

namespace zo::device {
namespace {

using readers::in_field;
using readers::optional_member;
using readers::required;
using readers::required_member;

constexpr const char* kStatusRecord = "struct DeviceStatusEvent";
constexpr const char* kDeviceRecord = "struct ConnectedDeviceDto";

qvd::Result<std::int64_t> count(const qvd::Json& value) {
  return json_read::integer(value, 0, std::numeric_limits<std::int64_t>::max());
}

}  // namespace

qvd::Result<qvd::ConnectedDeviceDto> deserialize_connected_device(const qvd::Json& value) {
  if (!value.is_object()) return qvd::fail(json_read::invalid_type(value, kDeviceRecord));
  auto id = required_member<std::string>(value, "id");
  if (!id) return id.failure();
  auto product_name = required_member<std::string>(value, "productName");
  if (!product_name) return product_name.failure();
  auto vid = required_member<std::uint16_t>(value, "vid");
  if (!vid) return vid.failure();
  auto pid = required_member<std::uint16_t>(value, "pid");
  if (!pid) return pid.failure();
  return qvd::ConnectedDeviceDto{
      .id = std::move(*id), .product_name = std::move(*product_name), .vid = *vid, .pid = *pid};
}

qvd::Result<qvd::DeviceStatusEvent> deserialize_device_status(const qvd::Json& value) {
  if (!value.is_object()) return qvd::fail(json_read::invalid_type(value, kStatusRecord));
  auto connected = required_member<bool>(value, "connected");
  if (!connected) return connected.failure();
  auto device_count = required(value, "deviceCount", count);
  if (!device_count) return device_count.failure();
  auto product_name = optional_member<std::string>(value, "productName");
  if (!product_name) return product_name.failure();
  auto devices_json = required(value, "devices", json_read::array);
  if (!devices_json) return devices_json.failure();
  std::vector<qvd::ConnectedDeviceDto> devices;
  devices.reserve(devices_json->size());
  for (std::size_t index = 0; index < devices_json->size(); ++index) {
    auto device = deserialize_connected_device((*devices_json)[index]);
    if (!device) return in_field("devices[" + std::to_string(index) + "]", device.error());
    devices.push_back(std::move(*device));
  }
  auto selected = optional_member<std::string>(value, "selectedDeviceId");
  if (!selected) return selected.failure();
  bool service_unavailable = false;
  if (value.contains("serviceUnavailable")) {
    auto flag = required_member<bool>(value, "serviceUnavailable");
    if (!flag) return flag.failure();
    service_unavailable = *flag;
  }
  return qvd::DeviceStatusEvent{.connected = *connected,
                                .device_count = static_cast<std::size_t>(*device_count),
                                .product_name = std::move(*product_name),
                                .devices = std::move(devices),
                                .selected_device_id = std::move(*selected),
                                .service_unavailable = service_unavailable};
}

namespace readers {

qvd::Result<qvd::DeviceStatusEvent> device_status(const qvd::Json& reply) { return deserialize_device_status(reply); }

qvd::Result<std::optional<qvd::DeviceStatusEvent>> optional_device_status(const qvd::Json& reply) {
  if (reply.is_null()) return std::optional<qvd::DeviceStatusEvent>();
  auto status = deserialize_device_status(reply);
  if (!status) return status.failure();
  return std::optional<qvd::DeviceStatusEvent>(std::move(*status));
}

}  // namespace readers
}  // namespace zo::device
