#include "ctap2/authenticator_config.hpp"

#include "ctap2/cbor_members.hpp"
#include "ctap2/sub_command_request.hpp"

namespace qvd::ctap2 {
namespace {

constexpr std::uint8_t kToggleAlwaysUv = 0x02;
constexpr std::uint8_t kSetMinPinLength = 0x03;

constexpr std::int64_t kNewMinPinLengthMember = 0x01;
constexpr std::int64_t kForceChangePinMember = 0x03;

// The authenticated message starts with 32 bytes of 0xFF, then the command byte.
constexpr std::size_t kMessagePrefixSize = 32;

cbor::Value min_pin_length_params(const MinPinLengthChange& change) {
  cbor::Map params;
  if (change.new_min_pin_length) {
    params.emplace_back(integer(kNewMinPinLengthMember), cbor::Value(cbor::Unsigned{*change.new_min_pin_length}));
  }
  if (change.force_change_pin) params.emplace_back(integer(kForceChangePinMember), cbor::Value::boolean(true));
  return cbor::Value::map(std::move(params));
}

}  // namespace

std::vector<std::uint8_t> unauthenticated_set_min_pin_length_request(std::uint8_t new_min_pin_length) {
  const cbor::Value params = min_pin_length_params({.new_min_pin_length = new_min_pin_length});
  return encode_request(kCmdAuthenticatorConfig, cbor::Value::map(sub_command_request(kSetMinPinLength, params)));
}

Result<AuthenticatorConfig> AuthenticatorConfig::with_pin(Device& device, std::string_view pin) {
  auto info = device.info();
  if (!info) return info.failure();
  auto client_pin = ClientPin::for_device(device);
  if (!client_pin) return client_pin.failure();
  auto token = knows_tokens_with_permissions(*info)
                   ? client_pin->get_pin_uv_auth_token_using_pin(pin, kPermissionAuthenticatorConfig)
                   : client_pin->get_pin_token(pin);
  if (!token) return token.failure();
  return AuthenticatorConfig(device, std::move(*token));
}

Result<void> AuthenticatorConfig::send(std::uint8_t sub_command, const std::optional<cbor::Value>& sub_command_params) {
  std::vector<std::uint8_t> message(kMessagePrefixSize, 0xFF);
  message.push_back(kCmdAuthenticatorConfig);
  auto request = authenticated_sub_command_request(token_, std::move(message), sub_command, sub_command_params);
  if (!request) return request.failure();
  auto reply = device_.call(kCmdAuthenticatorConfig, cbor::Value::map(std::move(*request)));
  if (!reply) return reply.failure();
  return {};
}

Result<void> AuthenticatorConfig::toggle_always_uv() { return send(kToggleAlwaysUv, std::nullopt); }

Result<void> AuthenticatorConfig::set_min_pin_length(const MinPinLengthChange& change) {
  return send(kSetMinPinLength, min_pin_length_params(change));
}

}  // namespace qvd::ctap2
