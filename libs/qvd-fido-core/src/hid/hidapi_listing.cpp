#include "hid/hidapi_listing.hpp"

#include <cstdint>

#include "qvd/text.hpp"

namespace qvd {

std::string narrow(const wchar_t* text) {
  if (text == nullptr) return {};
  std::string out;
  for (const wchar_t* p = text; *p != L'\0'; ++p) {
    // hidraw gives product strings as UTF-32 code points; encode them ourselves so the
    // process locale does not matter.
    const auto code = static_cast<std::uint32_t>(*p);
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x110000) {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return to_valid_utf8(out);
}

std::vector<HidDeviceInfo> listed_devices(const hid_device_info* list) {
  std::vector<HidDeviceInfo> devices;
  for (const hid_device_info* info = list; info != nullptr; info = info->next) {
    devices.push_back(HidDeviceInfo{
        .path = info->path != nullptr ? std::string(info->path) : std::string(),
        .vendor_id = info->vendor_id,
        .product_id = info->product_id,
        .product = narrow(info->product_string),
        .serial = narrow(info->serial_number),
        .usage_page = info->usage_page,
        .usage = info->usage,
    });
  }
  return devices;
}

}  // namespace qvd
