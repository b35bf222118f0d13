#pragma once
// A device service over software keys and a fake clock.

#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "qvd/service.hpp"
#include "softkey/fake_clock.hpp"
#include "softkey/key_config.hpp"
#include "softkey/soft_hid_backend.hpp"

namespace fido_test {

struct ServiceOverSoftKeys {
  softkey::FakeClock clock;
  softkey::SoftHidBackend hid{clock};
  qvd::DeviceService service{hid, clock};

  softkey::SoftKey& plug(const std::string& path, softkey::KeyConfig config = softkey::KeyConfig::ctap21()) {
    return hid.plug(path, std::move(config));
  }

  qvd::ServiceAnswer run(qvd::ServiceRequest request) {
    return service.handle_request(std::move(request), qvd::discarding_sink());
  }

  std::optional<std::string> selection() {
    std::lock_guard lock(service.state().selection_lock);
    return service.state().selected_device_id;
  }
};

// One request of each kind, in the kinds' order, every member at its default.
template <std::size_t... Index>
std::vector<qvd::ServiceRequest> every_kind(std::index_sequence<Index...>) {
  return {qvd::ServiceRequest(std::in_place_index<Index>)...};
}

inline std::vector<qvd::ServiceRequest> every_kind() {
  return every_kind(std::make_index_sequence<std::variant_size_v<qvd::ServiceRequest>>());
}

inline softkey::KeyConfig named(std::string product, softkey::KeyConfig config = softkey::KeyConfig::ctap21()) {
  config.product = std::move(product);
  return config;
}

}  // namespace fido_test
