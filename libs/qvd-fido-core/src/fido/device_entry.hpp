#pragma once
// A FIDO key as enumeration reports it, its device id and its display name.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qvd/hid.hpp"
#include "qvd/result.hpp"

namespace qvd::fido {

struct DeviceEntry {
  // The HID path as text; absent when the platform's path is empty or not valid UTF-8, and the
  // key is then reached by vendor and product id.
  std::optional<std::string> path;
  std::uint16_t vendor_id = 0;
  std::uint16_t product_id = 0;
  std::string product;  // HID product string, possibly empty
};

// The HID devices on the FIDO usage page, in enumeration order.
Result<std::vector<DeviceEntry>> enumerate_fido_devices(HidBackend& hid);

std::string device_id(const DeviceEntry& entry);
std::string display_name(std::uint16_t vendor_id, std::uint16_t product_id, const std::string& product);
std::string display_name(const DeviceEntry& entry);

// Whether a listed HID device is the key an entry describes.
bool is_same_key(const HidDeviceInfo& device, const DeviceEntry& entry);

}  // namespace qvd::fido
