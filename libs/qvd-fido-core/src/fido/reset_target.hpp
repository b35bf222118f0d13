#pragma once
// The identity of a key as the reset wizard records it before the key is unplugged and reads
// it again once a key is inserted, and the checks that the inserted key is the one that left.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qvd/result.hpp"
#include "qvd/service.hpp"

namespace qvd::fido {

struct ResetTarget {
  std::string display_name;
  std::vector<std::uint8_t> aaguid;
  std::vector<std::string> versions;  // in the key's order
  bool pin_set = false;               // getInfo's clientPin option; absent counts as false
  // The first serial number listed for the key's vendor and product id, trimmed; none when
  // every such HID device lists none or a blank one.
  std::optional<std::string> serial;
  std::uint16_t vendor_id = 0;
  std::uint16_t product_id = 0;
};

// Reads the one connected key's identity under the device lock: its listing, serial number and
// getInfo. The key is opened in up to `open_attempts` attempts, 150 ms apart.
Result<ResetTarget> capture_reset_target(DeviceService& service, int open_attempts);

// Vendor and product id, AAGUID, serial number (when both keys list one), versions and PIN
// state, in this order; the first that differs answers its text.
Result<void> check_same_key(const ResetTarget& target, const ResetTarget& inserted);

}  // namespace qvd::fido
