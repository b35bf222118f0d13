#include "fido/reset_target.hpp"

#include <algorithm>
#include <mutex>

#include "ctap2/client.hpp"
#include "fido/device_lock.hpp"
#include "fido/failure_rules.hpp"
#include "fido/messages.hpp"
#include "fido/operation_texts.hpp"
#include "fido/reset_texts.hpp"
#include "fido/selection.hpp"
#include "fido/sessions.hpp"
#include "qvd/text.hpp"

namespace qvd::fido {
namespace {

std::optional<std::string> listed_serial(const std::vector<HidDeviceInfo>& devices, const DeviceEntry& key) {
  for (const HidDeviceInfo& device : devices) {
    if (device.vendor_id != key.vendor_id || device.product_id != key.product_id) continue;
    const std::string_view serial = trim_white_space(device.serial);
    if (!serial.empty()) return std::string(serial);
  }
  return std::nullopt;
}

Result<std::string> path_of(const std::vector<HidDeviceInfo>& devices, const DeviceEntry& key) {
  if (key.path) return *key.path;
  const auto listed =
      std::find_if(devices.begin(), devices.end(), [&](const HidDeviceInfo& device) { return is_same_key(device, key); });
  if (listed == devices.end()) return fail(std::string(kNoKeyConnected));
  return listed->path;
}

}  // namespace

Result<ResetTarget> capture_reset_target(DeviceService& service, int open_attempts) {
  const std::unique_lock lock = take_device_lock(service);
  auto key = require_single_device(service);
  if (!key) return key.failure();
  auto devices = service.hid().enumerate();
  if (!devices) return with_lead_in(kCaptureHidInitFailedLeadIn, devices.failure());
  auto path = path_of(*devices, *key);
  if (!path) return path.failure();

  auto device = with_open_retries(
      service.clock(), [&] { return ctap2::Device::open(service.hid(), service.clock(), *path, {}); }, open_attempts);
  if (!device) return with_prefix(kOpenFailedLeadIn, device.failure());
  auto info = device->get_info();
  if (!info) return with_lead_in(kGetInfoFailedLeadIn, info.failure());
  return ResetTarget{
      .display_name = display_name(*key),
      .aaguid = info->aaguid,
      .versions = info->versions,
      .pin_set = info->option("clientPin").value_or(false),
      .serial = listed_serial(*devices, *key),
      .vendor_id = key->vendor_id,
      .product_id = key->product_id,
  };
}

// Names and serial numbers come from the keys: they are quoted as outside text.
Result<void> check_same_key(const ResetTarget& target, const ResetTarget& inserted) {
  if (target.vendor_id != inserted.vendor_id || target.product_id != inserted.product_id) {
    return fail(fill_slots(kOtherKeyInserted, {quoted_prefix(target.display_name), quoted_prefix(inserted.display_name)}));
  }
  if (target.aaguid != inserted.aaguid) return fail(std::string(kOtherModelInserted));
  if (target.serial && inserted.serial && *target.serial != *inserted.serial) {
    return fail(fill_slots(kSerialMismatch, {quoted_prefix(*target.serial), quoted_prefix(*inserted.serial)}));
  }
  if (target.versions != inserted.versions) return fail(std::string(kVersionsMismatch));
  if (target.pin_set != inserted.pin_set) return fail(std::string(kPinStateMismatch));
  return {};
}

}  // namespace qvd::fido
