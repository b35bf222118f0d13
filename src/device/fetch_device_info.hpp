#pragma once
// The selected key's information, asked of the device service through the device client: the
// one reader of it for every command that needs it (the key information screen, the ledger's
// registration and re-registration). Logged as the client logs every request (getDeviceInfo).

#include "device/client.hpp"
#include "device/readers/device_info.hpp"
#include "qvd/result.hpp"

namespace zo::device {

// The information, the device service's error text unchanged, or "応答の読み取りに失敗しました: "
// and what made the reply unreadable.
qvd::Result<DeviceInfoDto> fetch_device_info(DeviceClient& client);

}  // namespace zo::device
