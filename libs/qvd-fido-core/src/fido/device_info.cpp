#include "fido/device_info.hpp"

#include "ctap2/client_pin.hpp"
#include "fido/device_description.hpp"
#include "fido/failure_rules.hpp"
#include "fido/operation_texts.hpp"
#include "u2f/version.hpp"

namespace qvd::fido {
namespace {

// The retry counter, or nothing when the exchange fails.
template <class Read>
std::optional<std::uint64_t> counter_or_nothing(ctap2::Device& device, Read read) {
  auto client_pin = ctap2::ClientPin::for_device(device);
  if (!client_pin) return std::nullopt;
  auto counter = read(*client_pin);
  if (!counter) return std::nullopt;
  return *counter;
}

std::optional<std::uint64_t> pin_retries(ctap2::Device& device) {
  return counter_or_nothing(device, [](ctap2::ClientPin& pin) { return pin.get_pin_retries(); });
}

std::optional<std::uint64_t> uv_retries(ctap2::Device& device) {
  return counter_or_nothing(device, [](ctap2::ClientPin& pin) { return pin.get_uv_retries(); });
}

Result<DeviceInfoDto> describe_through_ctap2(DeviceService& service, const ExpectedKey& expected) {
  auto session = open_fido_session(service, ctap2::ClientSettings{}, expected);
  if (!session) return session.failure();
  auto info = session->device.get_info();
  if (!info) return with_lead_in(kGetInfoFailedLeadIn, info.failure());
  const auto pins = pin_retries(session->device);
  const auto uvs = uv_retries(session->device);
  const KeyIdentity key{.display_name = display_name(session->selected),
                        .vendor_id = session->selected.vendor_id,
                        .product_id = session->selected.product_id};
  return describe_ctap2_key(key, *info, pins, uvs);
}

}  // namespace

Result<DeviceInfoDto> collect_device_info(DeviceService& service, const ExpectedKey& expected) {
  // The CTAP2 session is released inside, before the raw connection below takes the lock.
  auto described = describe_through_ctap2(service, expected);
  if (described) return described;

  auto raw = open_raw_session(service, expected);
  if (!raw) return described.failure();
  const std::uint8_t capabilities = raw->connection.capabilities;
  // A key that speaks CTAP2 stands by its failure; one without U2F messages has nothing to say.
  if ((capabilities & ctaphid::kCapabilityCbor) != 0 || (capabilities & ctaphid::kCapabilityNmsg) != 0) {
    return described.failure();
  }
  auto version = u2f::u2f_version(raw->connection);
  const KeyIdentity key{
      .display_name = raw->display_name, .vendor_id = raw->vendor_id, .product_id = raw->product_id};
  return describe_u2f_key(key, raw->connection, version ? std::optional<std::string>(*version) : std::nullopt);
}

Result<bool> probe_is_u2f_only(DeviceService& service) {
  auto raw = open_raw_session(service);
  if (!raw) return raw.failure();
  return (raw->connection.capabilities & ctaphid::kCapabilityCbor) == 0;
}

Result<std::optional<std::uint64_t>> read_pin_retries(DeviceService& service, const ExpectedKey& expected) {
  auto session = open_fido_session(service, ctap2::ClientSettings{}, expected);
  if (!session) return session.failure();
  return pin_retries(session->device);
}

OptionFlags probe_uv_options(FidoSession& session) {
  auto info = session.device.get_info();
  if (!info) return {};
  const auto on = [&](std::string_view name) { return info->option(name).value_or(false); };
  return OptionFlags{.uv = on("uv"),
                     .client_pin = on("clientPin"),
                     .rk = on("rk"),
                     .always_uv = on("alwaysUv"),
                     .make_cred_uv_not_rqd = on("makeCredUvNotRqd"),
                     .force_pin_change = info->force_pin_change.value_or(false)};
}

std::optional<ctap2::InfoOption> find_client_pin_option(const std::vector<ctap2::InfoOption>& options) {
  for (const ctap2::InfoOption& option : options) {
    if (option.name == "clientPin") return option;
  }
  return std::nullopt;
}

}  // namespace qvd::fido
