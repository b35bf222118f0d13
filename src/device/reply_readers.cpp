#include "device/reply_readers.hpp"

#include <limits>

#include <fmt/format.h>

#include "support/json_read.hpp"

namespace zo::device {
namespace {

constexpr const char* kStatusRecord = "struct DeviceStatusEvent";
constexpr const char* kDeviceRecord = "struct ConnectedDeviceDto";

qvd::Failure missing_field(std::string_view field) { return qvd::fail(fmt::format("missing field `{}`", field)); }

qvd::Failure in_field(std::string_view field, const std::string& reason) {
  return qvd::fail(fmt::format("field `{}`: {}", field, reason));
}

// Reads a required member with `read`; the failure names the member.
template <class Read>
auto required(const qvd::Json& record, std::string_view field, Read read) -> decltype(read(record)) {
  const auto found = record.find(field);
  if (found == record.end()) return missing_field(field);
  auto value = read(*found);
  if (!value) return in_field(field, value.error());
  return value;
}

// A text member that may be missing or null.
qvd::Result<std::optional<std::string>> optional_text(const qvd::Json& record, std::string_view field) {
  const auto found = record.find(field);
  if (found == record.end() || found->is_null()) return std::optional<std::string>();
  qvd::Result<std::string> text = json_read::text(*found);
  if (!text) return in_field(field, text.error());
  return std::optional<std::string>(std::move(*text));
}

qvd::Result<std::int64_t> unsigned16(const qvd::Json& value) { return json_read::integer(value, 0, 0xFFFF); }

qvd::Result<std::int64_t> count(const qvd::Json& value) {
  return json_read::integer(value, 0, std::numeric_limits<std::int64_t>::max());
}

}  // namespace

qvd::Result<qvd::ConnectedDeviceDto> deserialize_connected_device(const qvd::Json& value) {
  if (!value.is_object()) return qvd::fail(json_read::invalid_type(value, kDeviceRecord));
  auto id = required(value, "id", json_read::text);
  if (!id) return id.failure();
  auto product_name = required(value, "productName", json_read::text);
  if (!product_name) return product_name.failure();
  auto vid = required(value, "vid", unsigned16);
  if (!vid) return vid.failure();
  auto pid = required(value, "pid", unsigned16);
  if (!pid) return pid.failure();
  return qvd::ConnectedDeviceDto{.id = std::move(*id),
                                 .product_name = std::move(*product_name),
                                 .vid = static_cast<std::uint16_t>(*vid),
                                 .pid = static_cast<std::uint16_t>(*pid)};
}

qvd::Result<qvd::DeviceStatusEvent> deserialize_device_status(const qvd::Json& value) {
  if (!value.is_object()) return qvd::fail(json_read::invalid_type(value, kStatusRecord));
  auto connected = required(value, "connected", json_read::boolean);
  if (!connected) return connected.failure();
  auto device_count = required(value, "deviceCount", count);
  if (!device_count) return device_count.failure();
  auto product_name = optional_text(value, "productName");
  if (!product_name) return product_name.failure();
  auto devices_json = required(value, "devices", json_read::array);
  if (!devices_json) return devices_json.failure();
  std::vector<qvd::ConnectedDeviceDto> devices;
  devices.reserve(devices_json->size());
  for (std::size_t index = 0; index < devices_json->size(); ++index) {
    auto device = deserialize_connected_device((*devices_json)[index]);
    if (!device) return in_field(fmt::format("devices[{}]", index), device.error());
    devices.push_back(std::move(*device));
  }
  auto selected = optional_text(value, "selectedDeviceId");
  if (!selected) return selected.failure();
  bool service_unavailable = false;
  if (value.contains("serviceUnavailable")) {
    auto flag = required(value, "serviceUnavailable", json_read::boolean);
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

qvd::Result<NullReply> null_reply(const qvd::Json& reply) {
  if (!reply.is_null()) return qvd::fail(json_read::invalid_type(reply, "null"));
  return NullReply{};
}

qvd::Result<qvd::DeviceStatusEvent> device_status(const qvd::Json& reply) { return deserialize_device_status(reply); }

qvd::Result<std::optional<qvd::DeviceStatusEvent>> optional_device_status(const qvd::Json& reply) {
  if (reply.is_null()) return std::optional<qvd::DeviceStatusEvent>();
  auto status = deserialize_device_status(reply);
  if (!status) return status.failure();
  return std::optional<qvd::DeviceStatusEvent>(std::move(*status));
}

qvd::Result<std::optional<std::int32_t>> optional_int32(const qvd::Json& reply) {
  if (reply.is_null()) return std::optional<std::int32_t>();
  auto number = json_read::integer(reply, std::numeric_limits<std::int32_t>::min(),
                                   std::numeric_limits<std::int32_t>::max());
  if (!number) return number.failure();
  return std::optional<std::int32_t>(static_cast<std::int32_t>(*number));
}

qvd::Result<qvd::Json> Record::operator()(const qvd::Json& reply) const {
  return json_read::object(reply, fmt::format("struct {}", name));
}

qvd::Result<qvd::Json> RecordList::operator()(const qvd::Json& reply) const {
  if (!reply.is_array()) return qvd::fail(json_read::invalid_type(reply, "a sequence"));
  for (std::size_t index = 0; index < reply.size(); ++index) {
    if (!reply[index].is_object()) {
      return qvd::fail(fmt::format("at index {}: {}", index, json_read::invalid_type(reply[index], fmt::format("struct {}", name))));
    }
  }
  return reply;
}

}  // namespace readers
}  // namespace zo::device
