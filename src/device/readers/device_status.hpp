#pragma once
// The status record the status requests and selectDevice answer, and the monitor's poll.

#include <optional>

#include "qvd/device_status.hpp"
#include "qvd/json.hpp"
#include "qvd/result.hpp"

namespace zo::device {

// Required: connected (bool), deviceCount (unsigned), devices (array of ConnectedDeviceDto).
// productName and selectedDeviceId may be missing or null (absent); serviceUnavailable may be
// missing (false). Other members are ignored.
qvd::Result<qvd::DeviceStatusEvent> deserialize_device_status(const qvd::Json& value);
// Required: id, productName (texts), vid, pid (0 to 65535).
qvd::Result<qvd::ConnectedDeviceDto> deserialize_connected_device(const qvd::Json& value);

namespace readers {

qvd::Result<qvd::DeviceStatusEvent> device_status(const qvd::Json& reply);
// A status, or nothing when the reply is JSON null (the monitor's poll while the reset wizard runs).
qvd::Result<std::optional<qvd::DeviceStatusEvent>> optional_device_status(const qvd::Json& reply);

}  // namespace readers
}  // namespace zo::device
