#include "fido/pin_requests.hpp"

#include "ctap2/authenticator_config.hpp"
#include "ctap2/client_pin.hpp"
#include "ctap2/status.hpp"
#include "fido/failure_rules.hpp"
#include "fido/operation_texts.hpp"
#include "fido/pin_failures.hpp"
#include "fido/sessions.hpp"

namespace qvd::fido {
namespace {

Result<void> behind_lead_in(Result<void> outcome, std::string_view lead_in) {
  if (!outcome) return with_lead_in(lead_in, outcome.failure());
  return {};
}

// Opens the key, runs the forced-PIN-change guard, then applies `change` through
// authenticatorConfig authenticated with the PIN. Client failures get `lead_in`.
template <class Change>
Result<void> configure_with_pin(DeviceService& service, const SecretText& pin, std::string_view lead_in,
                                Change change) {
  auto session = open_fido_session(service, ctap2::ClientSettings{});
  if (!session) return session.failure();
  if (auto guard = check_forced_pin_change(pin.view(), session->force_pin_change_pending); !guard) return guard;
  auto config = ctap2::AuthenticatorConfig::with_pin(session->device, pin.view());
  if (!config) return with_lead_in(lead_in, config.failure());
  return behind_lead_in(change(*config), lead_in);
}

Result<void> set_min_pin_length_without_pin(DeviceService& service, std::uint8_t min_length) {
  auto raw = open_raw_session(service);
  if (!raw) return raw.failure();
  auto reply = ctaphid::ctaphid_cbor(raw->connection, ctap2::unauthenticated_set_min_pin_length_request(min_length));
  if (!reply) return with_lead_in(kMinPinLengthFailedLeadIn, reply.failure());
  if (const std::uint8_t status = reply->front(); status != ctap2::kStatusOk) return min_pin_length_failure(status);
  return {};
}

}  // namespace

Result<void> set_pin(DeviceService& service, const SecretText& pin) {
  auto session = open_fido_session(service, ctap2::ClientSettings{});
  if (!session) return session.failure();
  auto client_pin = ctap2::ClientPin::for_device(session->device);
  if (!client_pin) return with_lead_in(kSetPinFailedLeadIn, client_pin.failure());
  return behind_lead_in(client_pin->set_pin(pin.view()), kSetPinFailedLeadIn);
}

Result<void> change_pin(DeviceService& service, const SecretText& current_pin, const SecretText& new_pin) {
  auto session = open_fido_session(service, ctap2::ClientSettings{});
  if (!session) return session.failure();
  auto client_pin = ctap2::ClientPin::for_device(session->device);
  if (!client_pin) return with_lead_in(kChangePinFailedLeadIn, client_pin.failure());
  return behind_lead_in(client_pin->change_pin(current_pin.view(), new_pin.view()), kChangePinFailedLeadIn);
}

Result<void> set_min_pin_length(DeviceService& service, const OptionalPin& pin, std::uint8_t min_length) {
  if (!pin || pin->empty()) return set_min_pin_length_without_pin(service, min_length);
  return configure_with_pin(service, *pin, kMinPinLengthFailedLeadIn, [&](ctap2::AuthenticatorConfig& config) {
    return config.set_min_pin_length({.new_min_pin_length = min_length});
  });
}

Result<void> force_change_pin(DeviceService& service, const SecretText& pin) {
  return configure_with_pin(service, pin, kForceChangePinFailedLeadIn, [](ctap2::AuthenticatorConfig& config) {
    return config.set_min_pin_length({.force_change_pin = true});
  });
}

Result<void> toggle_always_uv(DeviceService& service, const SecretText& pin) {
  return configure_with_pin(service, pin, kToggleAlwaysUvFailedLeadIn,
                            [](ctap2::AuthenticatorConfig& config) { return config.toggle_always_uv(); });
}

}  // namespace qvd::fido
