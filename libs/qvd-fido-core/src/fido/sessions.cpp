#include "fido/sessions.hpp"

#include <optional>

#include "ctap2/version_rule.hpp"
#include "fido/device_lock.hpp"
#include "fido/messages.hpp"
#include "fido/selection.hpp"

namespace qvd::fido {
namespace {

// The listed HID device that is the resolved key. For a key reached by vendor and product id
// that is the first FIDO device with those ids.
Result<HidDeviceInfo> find_listed_device(HidBackend& hid, const DeviceEntry& entry) {
  auto devices = hid.enumerate();
  if (!devices) return with_prefix(kHidInitFailedLeadIn, devices.failure());
  for (const HidDeviceInfo& device : *devices) {
    if (is_same_key(device, entry)) return device;
  }
  return fail(std::string(kSelectedDeviceGone));
}

// The selected key, unless an earlier step of the operation opened another one.
Result<DeviceEntry> resolve_expected_device(DeviceService& service, const ExpectedKey& expected) {
  auto entry = resolve_selected_device(service);
  if (entry && expected && device_id(*entry) != *expected) return fail(std::string(kSelectedDeviceGone));
  return entry;
}

}  // namespace

Result<RawHidSession> open_raw_session(DeviceService& service, const ExpectedKey& expected) {
  std::unique_lock lock = take_device_lock(service);
  auto entry = resolve_expected_device(service, expected);
  if (!entry) return entry.failure();
  auto listed = find_listed_device(service.hid(), *entry);
  if (!listed) return listed.failure();

  auto device = with_open_retries(service.clock(), [&] { return service.hid().open(listed->path); });
  if (!device) return with_prefix(kOpenFailedLeadIn, device.failure());

  RawHidSession session{
      .device_lock = std::move(lock),
      .connection = ctaphid::Connection{.device = std::move(*device), .clock = &service.clock()},
      .display_name = display_name(listed->vendor_id, listed->product_id, listed->product),
      .vendor_id = listed->vendor_id,
      .product_id = listed->product_id,
  };
  if (auto allocated = ctaphid::ctaphid_init(session.connection); !allocated) return allocated.failure();
  return session;
}

Result<FidoSession> open_fido_session(DeviceService& service, ctap2::ClientSettings settings,
                                      const ExpectedKey& expected) {
  std::unique_lock lock = take_device_lock(service);
  auto entry = resolve_expected_device(service, expected);
  if (!entry) return entry.failure();

  auto device = with_open_retries(service.clock(), [&]() -> Result<ctap2::Device> {
    std::string path;
    if (entry->path) {
      path = *entry->path;
    } else {
      auto listed = find_listed_device(service.hid(), *entry);
      if (!listed) return listed.failure();
      path = listed->path;
    }
    return ctap2::Device::open(service.hid(), service.clock(), path, settings);
  });
  if (!device) return with_prefix(kOpenFailedLeadIn, device.failure());

  FidoSession session{.device_lock = std::move(lock), .device = std::move(*device), .selected = std::move(*entry)};
  // A failing getInfo does not fail the open: the key keeps the preview commands and is taken
  // not to demand a PIN change.
  if (auto info = session.device.get_info()) {
    session.force_pin_change_pending = info->force_pin_change.value_or(false);
    if (ctap2::is_ctap21_or_later(info->versions)) {
      session.device.settings().credential_management_preview = false;
      session.device.settings().bio_enrollment_preview = false;
    }
  }
  return session;
}

}  // namespace qvd::fido
