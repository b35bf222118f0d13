#include "fido/device_entry.hpp"

#include <cstdio>

#include "qvd/text.hpp"
#include "fido/messages.hpp"

namespace qvd::fido {
namespace {

std::string vid_pid_hex(std::uint16_t vendor_id, std::uint16_t product_id) {
  char text[16];
  std::snprintf(text, sizeof text, "%04x:%04x", vendor_id, product_id);
  return text;
}

// Whether the platform's path can name the key to the page: JSON carries only UTF-8, and an
// empty id would read as "nothing selected".
bool is_usable_id(const std::string& path) { return !path.empty() && is_valid_utf8(path); }

}  // namespace

Result<std::vector<DeviceEntry>> enumerate_fido_devices(HidBackend& hid) {
  auto devices = hid.enumerate();
  if (!devices) return with_prefix(kHidInitFailedLeadIn, devices.failure());
  std::vector<DeviceEntry> entries;
  for (const HidDeviceInfo& device : *devices) {
    if (device.usage_page != kFidoUsagePage) continue;
    DeviceEntry entry{.vendor_id = device.vendor_id, .product_id = device.product_id,
                      .product = to_valid_utf8(device.product)};
    if (is_usable_id(device.path)) entry.path = device.path;
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::string device_id(const DeviceEntry& entry) {
  if (entry.path) return *entry.path;
  return "vidpid:" + vid_pid_hex(entry.vendor_id, entry.product_id);
}

std::string display_name(std::uint16_t vendor_id, std::uint16_t product_id, const std::string& product) {
  if (!product.empty()) return product;
  return "FIDO Security Key (" + vid_pid_hex(vendor_id, product_id) + ")";
}

std::string display_name(const DeviceEntry& entry) {
  return display_name(entry.vendor_id, entry.product_id, entry.product);
}

bool is_same_key(const HidDeviceInfo& device, const DeviceEntry& entry) {
  if (device.usage_page != kFidoUsagePage) return false;
  if (entry.path) return is_usable_id(device.path) && device.path == *entry.path;
  return device.vendor_id == entry.vendor_id && device.product_id == entry.product_id;
}

}  // namespace qvd::fido
