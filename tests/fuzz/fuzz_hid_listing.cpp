// Fuzzes what the HID enumeration hands on: hidapi's device list with any paths, ids, usage
// pages and wide strings (any 32-bit values, surrogates and values past U+10FFFF among them),
// read into devices and then into the key list, the device ids and the names the page shows.
//
// Strings from hidapi must come out as valid UTF-8 that keeps every well-formed code point;
// every FIDO device must be listed under an id that selects it and serialises; no other
// device may be listed.

#include <hidapi/hidapi.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fido/device_entry.hpp"
#include "fido/selection.hpp"
#include "hid/hidapi_listing.hpp"
#include "qvd/device_status.hpp"
#include "qvd/service.hpp"
#include "qvd/text.hpp"

#include "fuzz_check.hpp"
#include "input_reader.hpp"

namespace {

constexpr std::size_t kMaxDevices = 8;
constexpr std::size_t kMaxCharacters = 24;

// One listed device and the storage its C strings point into.
struct FuzzedDevice {
  std::string path;
  std::vector<wchar_t> product;  // NUL-terminated
  std::vector<wchar_t> serial;   // NUL-terminated
  hid_device_info info{};
};

std::vector<wchar_t> wide_text(fuzz::InputReader& input) {
  std::vector<wchar_t> text(input.number(1) % (kMaxCharacters + 1));
  for (wchar_t& c : text) c = static_cast<wchar_t>(input.number(4));
  text.push_back(L'\0');
  return text;
}

// Input, per device: flags (1: path given, 2: product given), vendor id, product id, usage page
// and usage (two bytes each, big-endian), the path's length and bytes, then the product and the
// serial number, each as a count and that many 32-bit values.
std::vector<std::unique_ptr<FuzzedDevice>> fuzzed_list(fuzz::InputReader& input) {
  std::vector<std::unique_ptr<FuzzedDevice>> devices;
  while (!input.empty() && devices.size() < kMaxDevices) {
    auto& device = devices.emplace_back(std::make_unique<FuzzedDevice>());
    hid_device_info& info = device->info;
    const std::uint32_t flags = input.number(1);
    info.vendor_id = static_cast<std::uint16_t>(input.number(2));
    info.product_id = static_cast<std::uint16_t>(input.number(2));
    info.usage_page = static_cast<std::uint16_t>(input.number(2));
    info.usage = static_cast<std::uint16_t>(input.number(2));
    device->path = input.bytes(input.number(1));
    device->product = wide_text(input);
    device->serial = wide_text(input);
    info.path = (flags & 1) != 0 ? device->path.data() : nullptr;
    info.product_string = (flags & 2) != 0 ? device->product.data() : nullptr;
    info.serial_number = device->serial.data();
  }
  for (std::size_t i = 1; i < devices.size(); ++i) devices[i - 1]->info.next = &devices[i]->info;
  return devices;
}

// The code points of valid UTF-8 text.
std::vector<std::uint32_t> code_points(const std::string& text) {
  std::vector<std::uint32_t> points;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<std::uint8_t>(text[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::uint32_t point = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) point = (point << 6) | (static_cast<std::uint8_t>(text[i + k]) & 0x3F);
    points.push_back(point);
    i += length;
  }
  return points;
}

bool is_scalar_value(std::uint32_t point) { return point < 0xD800 || (point > 0xDFFF && point < 0x110000); }

// Valid UTF-8 always; exactly the code points given when they are all well-formed.
void check_narrowed(const wchar_t* wide, const std::string& narrowed) {
  FUZZ_CHECK(qvd::is_valid_utf8(narrowed));
  if (wide == nullptr) {
    FUZZ_CHECK(narrowed.empty());
    return;
  }
  std::vector<std::uint32_t> given;
  for (const wchar_t* c = wide; *c != L'\0'; ++c) given.push_back(static_cast<std::uint32_t>(*c));
  bool well_formed = true;
  for (const std::uint32_t point : given) well_formed = well_formed && is_scalar_value(point);
  if (well_formed) FUZZ_CHECK(code_points(narrowed) == given);
}

class ListedBackend final : public qvd::HidBackend {
 public:
  explicit ListedBackend(std::vector<qvd::HidDeviceInfo> devices) : devices_(std::move(devices)) {}
  qvd::Result<std::vector<qvd::HidDeviceInfo>> enumerate() override { return devices_; }
  qvd::Result<std::unique_ptr<qvd::HidDevice>> open(const std::string&) override { return qvd::fail("not here"); }

 private:
  std::vector<qvd::HidDeviceInfo> devices_;
};

class StillClock final : public qvd::Clock {
 public:
  time_point now() override { return {}; }
  void sleep_for(std::chrono::milliseconds) override {}
};

void check_key_list(const std::vector<qvd::HidDeviceInfo>& devices) {
  ListedBackend backend(devices);
  StillClock clock;
  qvd::DeviceService service(backend, clock);
  const auto status = qvd::fido::list_connected_devices(service);
  FUZZ_CHECK(status.ok());
  std::size_t keys = 0;
  for (const qvd::HidDeviceInfo& device : devices) keys += device.usage_page == qvd::kFidoUsagePage ? 1 : 0;
  FUZZ_CHECK(status->devices.size() == keys && status->connected == (keys > 0));
  static_cast<void>(qvd::to_json(*status).dump());

  const auto entries = qvd::fido::enumerate_fido_devices(backend);
  FUZZ_CHECK(entries.ok() && entries->size() == keys);
  std::size_t next_key = 0;
  for (const qvd::HidDeviceInfo& device : devices) {
    if (device.usage_page != qvd::kFidoUsagePage) continue;
    const qvd::fido::DeviceEntry& entry = (*entries)[next_key];
    const qvd::ConnectedDeviceDto& listed = status->devices[next_key++];
    FUZZ_CHECK(qvd::fido::is_same_key(device, entry));
    FUZZ_CHECK(listed.id == qvd::fido::device_id(entry) && !listed.id.empty() && qvd::is_valid_utf8(listed.id));
    FUZZ_CHECK(!listed.product_name.empty() && qvd::is_valid_utf8(listed.product_name));
    const auto selected = qvd::fido::select_device(service, listed.id);
    FUZZ_CHECK(selected.ok() && selected->selected_device_id == listed.id);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::InputReader input(data, size);
  const auto fuzzed = fuzzed_list(input);
  const std::vector<qvd::HidDeviceInfo> devices = qvd::listed_devices(fuzzed.empty() ? nullptr : &fuzzed.front()->info);
  FUZZ_CHECK(devices.size() == fuzzed.size());
  for (std::size_t i = 0; i < devices.size(); ++i) {
    const hid_device_info& info = fuzzed[i]->info;
    FUZZ_CHECK(devices[i].path == (info.path != nullptr ? std::string(info.path) : std::string()));
    check_narrowed(info.product_string, devices[i].product);
    check_narrowed(info.serial_number, devices[i].serial);
  }
  check_key_list(devices);
  return 0;
}
