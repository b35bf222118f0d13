#include "device/readers/device_info.hpp"

#include "device/readers/record_members.hpp"

namespace zo::device {

namespace readers {

qvd::Result<DeviceInfoDto> device_info(const qvd::Json& reply) {
  return read_record<DeviceInfoDto>(reply, "struct DeviceInfoDto", DeviceInfoMembers{});
}

}  // namespace readers

qvd::Json to_json(const DeviceInfoDto& info) { return readers::write_record(info, DeviceInfoMembers{}); }

}  // namespace zo::device
