#include "ctap2/authenticator_config.hpp"

#include "qvd/cbor/writer.hpp"

namespace qvd::ctap2 {
namespace {

constexpr std::int64_t kSubCommandMember = 0x01;
constexpr std::int64_t kSubCommandParamsMember = 0x02;
constexpr std::int64_t kProtocolMember = 0x03;
constexpr std::int64_t kPinUvAuthParamMember = 0x04;

constexpr std::uint8_t kToggleAlwaysUv = 0x02;
constexpr std::uint8_t kSetMinPinLength = 0x03;

constexpr std::int64_t kNewMinPinLengthMember = 0x01;
constexpr std::int64_t kForceChangePinMember = 0x03;

// The authenticated message starts with 32 bytes of 0xFF, then the command byte.
constexpr std::size_t kMessagePrefixSize = 32;

cbor::Value integer(std::int64_t value) { return cbor::Value::integer(value); }

cbor::Value min_pin_length_params(const MinPinLengthChange& change) {
  cbor::Map params;
  if (change.new_min_pin_length) {
    params.emplace_back(integer(kNewMinPinLengthMember), cbor::Value(cbor::Unsigned{*change.new_min_pin_length}));
  }
  if (change.force_change_pin) params.emplace_back(integer(kForceChangePinMember), cbor::Value::boolean(true));
  return cbor::Value::map(std::move(params));
}

bool uses_tokens_with_permissions(const AuthenticatorInfo& info) { return info.option("pinUvAuthToken").value_or(false); }

}  // namespace

std::vector<std::uint8_t> unauthenticated_set_min_pin_length_request(std::uint8_t new_min_pin_length) {
  const cbor::Value request = cbor::Value::map({
      {integer(kSubCommandMember), integer(kSetMinPinLength)},
      {integer(kSubCommandParamsMember), min_pin_length_params({.new_min_pin_length = new_min_pin_length})},
  });
  std::vector<std::uint8_t> bytes{kCmdAuthenticatorConfig};
  const cbor::Bytes encoded = cbor::encode(request);
  bytes.insert(bytes.end(), encoded.begin(), encoded.end());
  return bytes;
}

Result<AuthenticatorConfig> AuthenticatorConfig::with_pin(Device& device, std::string_view pin) {
  auto info = device.info();
  if (!info) return info.failure();
  auto client_pin = ClientPin::for_device(device);
  if (!client_pin) return client_pin.failure();
  auto token = uses_tokens_with_permissions(*info)
                   ? client_pin->get_pin_uv_auth_token_using_pin(pin, kPermissionAuthenticatorConfig)
                   : client_pin->get_pin_token(pin);
  if (!token) return token.failure();
  return AuthenticatorConfig(device, std::move(*token));
}

Result<void> AuthenticatorConfig::send(std::uint8_t sub_command, const std::optional<cbor::Value>& sub_command_params) {
  std::vector<std::uint8_t> message(kMessagePrefixSize, 0xFF);
  message.push_back(kCmdAuthenticatorConfig);
  message.push_back(sub_command);
  cbor::Map request;
  request.emplace_back(integer(kSubCommandMember), integer(sub_command));
  if (sub_command_params) {
    const cbor::Bytes encoded = cbor::encode(*sub_command_params);
    message.insert(message.end(), encoded.begin(), encoded.end());
    request.emplace_back(integer(kSubCommandParamsMember), *sub_command_params);
  }
  const auto auth = token_.authenticate(message);
  request.emplace_back(integer(kProtocolMember), integer(static_cast<std::int64_t>(token_.protocol)));
  request.emplace_back(integer(kPinUvAuthParamMember), cbor::Value::bytes(cbor::Bytes(auth.begin(), auth.end())));
  auto reply = device_.call(kCmdAuthenticatorConfig, cbor::Value::map(std::move(request)));
  if (!reply) return reply.failure();
  return {};
}

Result<void> AuthenticatorConfig::toggle_always_uv() { return send(kToggleAlwaysUv, std::nullopt); }

Result<void> AuthenticatorConfig::set_min_pin_length(const MinPinLengthChange& change) {
  return send(kSetMinPinLength, min_pin_length_params(change));
}

}  // namespace qvd::ctap2
