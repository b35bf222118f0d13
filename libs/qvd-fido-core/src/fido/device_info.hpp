#pragma once
// What the core tells about a key, and the small probes other requests build on.

#include <cstdint>
#include <optional>
#include <vector>

#include "ctap2/authenticator_info.hpp"
#include "fido/sessions.hpp"
#include "qvd/device_info.hpp"
#include "qvd/result.hpp"
#include "qvd/service.hpp"

namespace qvd::fido {

// getDeviceInfo: through CTAP2, or, when that fails on a key whose channel shows neither CTAP2
// nor a lack of U2F messages, from the channel and the U2F version. Otherwise the CTAP2 failure.
Result<DeviceInfoDto> collect_device_info(DeviceService& service, const ExpectedKey& expected = std::nullopt);

// probeIsU2fOnly: the channel lacks the CBOR capability.
Result<bool> probe_is_u2f_only(DeviceService& service);

// getPinRetries: the counter, or nothing when the key would not tell.
Result<std::optional<std::uint64_t>> read_pin_retries(DeviceService& service, const ExpectedKey& expected = std::nullopt);

struct OptionFlags {
  bool uv = false;
  bool client_pin = false;
  bool rk = false;
  bool always_uv = false;
  bool make_cred_uv_not_rqd = false;
  bool force_pin_change = false;
  bool operator==(const OptionFlags&) const = default;
};

// Sends getInfo on the open key; all false when that fails.
OptionFlags probe_uv_options(FidoSession& session);

// The first option named exactly clientPin.
std::optional<ctap2::InfoOption> find_client_pin_option(const std::vector<ctap2::InfoOption>& options);

}  // namespace qvd::fido
