/*
 * Resolves a listed key to a HID path and opens it, retrying the open but not the lookup.
 */
#include "fido/hid_key_open.hpp"

#include <algorithm>
#include <string>

#include "fido/failure_rules.hpp"
#include "fido/sessions.hpp"

namespace qvd::fido {

Result<std::unique_ptr<HidDevice>> open_hid_key(DeviceService& service, const DeviceEntry& entry) {
  std::string path;
  if (entry.path) {
    path = *entry.path;
  } else {
    auto devices = service.hid().enumerate();
    if (!devices) return with_lead_in(kHidApiInitFailedLeadIn, devices.failure());
    const auto listed = std::find_if(devices->begin(), devices->end(),
                                     [&](const HidDeviceInfo& device) { return is_same_key(device, entry); });
    // A key that is no longer listed gets the same text as a failed open, without any open
    // attempt.
    if (listed == devices->end()) return fail(std::string(kKeyOpenFailed));
    // Copied out because `devices` ends with this block.
    path = listed->path;
  }
  auto device = with_open_retries(service.clock(), [&] { return service.hid().open(path); });
  if (!device) return reworded(device.failure(), std::string(kKeyOpenFailed));
  return device;
}

}  // namespace qvd::fido
