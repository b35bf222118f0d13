#pragma once
// Opening a key's HID device directly, for the exchanges that frame CTAPHID themselves (the
// factory reset, the raw console): by its path, or, for a key listed without one, through the
// first FIDO interface of its vendor and product id. Four attempts, 150 ms apart.

#include <memory>
#include <string_view>

#include "fido/device_entry.hpp"
#include "qvd/hid.hpp"
#include "qvd/result.hpp"
#include "qvd/service.hpp"

namespace qvd::fido {

inline constexpr std::string_view kHidApiInitFailedLeadIn = "HID API の初期化に失敗しました: {}";
inline constexpr std::string_view kKeyOpenFailed = "セキュリティキーのオープンに失敗しました。";

Result<std::unique_ptr<HidDevice>> open_hid_key(DeviceService& service, const DeviceEntry& entry);

}  // namespace qvd::fido
