#pragma once
// The key a health check examines: the one its first step opened. Other key requests may run
// between its steps and move the selection; a later step then ends the run with the
// SELECTED_DEVICE_GONE text rather than mix another key's findings into the report.

#include <string>

#include "qvd/result.hpp"
#include "qvd/service.hpp"

namespace qvd::health {

// Fails with the SELECTED_DEVICE_GONE text when the selected key is no longer `key`.
Result<void> require_key(DeviceService& service, const std::string& key);

}  // namespace qvd::health
