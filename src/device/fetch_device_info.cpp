/*
 * Sends one information request without progress events and returns the parsed reply or the
 * failure.
 */
#include "device/fetch_device_info.hpp"

#include "qvd/requests.hpp"
#include "qvd/service.hpp"

namespace zo::device {

qvd::Result<DeviceInfoDto> fetch_device_info(DeviceClient& client) {
  return client.send(qvd::GetDeviceInfo{}, qvd::discarding_sink(), readers::device_info);
}

}  // namespace zo::device
