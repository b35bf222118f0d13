#include "health/held_key.hpp"

#include "fido/coded_texts.hpp"
#include "fido/selection.hpp"

namespace qvd::health {

Result<void> require_key(DeviceService& service, const std::string& key) {
  auto selected = fido::resolve_selected_device(service);
  if (!selected) return selected.failure();
  if (fido::device_id(*selected) != key) return fail(std::string(fido::kSelectedDeviceGone));
  return {};
}

}  // namespace qvd::health
