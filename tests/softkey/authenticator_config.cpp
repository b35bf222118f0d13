#include "softkey/authenticator_config.hpp"

#include "softkey/ctap_reply.hpp"
#include "softkey/pin_uv_auth_check.hpp"
#include "softkey/request_cbor.hpp"

namespace softkey {
namespace {

using qvd::cbor::Value;

constexpr std::uint64_t kToggleAlwaysUv = 0x02;
constexpr std::uint64_t kSetMinPinLength = 0x03;

bool protected_by_verification(const Authenticator& key) {
  return key.stored.pin.has_value() || key.built_in_uv_ready() || key.stored.always_uv;
}

std::vector<std::uint8_t> set_min_pin_length(Authenticator& key, const Value* parameters) {
  const Value empty = Value::map({});
  RequestMembers members(parameters != nullptr ? *parameters : empty);
  const auto length = members.unsigned_number(0x01);
  const auto* rp_ids = members.array(0x02);
  const auto force_change = members.boolean(0x03);
  if (members.error()) return status_reply(members.error());

  StoredState& stored = key.stored;
  const std::uint64_t new_length = length.value_or(key.min_pin_length());
  // The minimum only grows (a reset brings it back); no PIN could meet one above the PIN's size.
  if (new_length < key.min_pin_length() || new_length > kMaxPinBytes) return status_reply(kCtap2ErrPinPolicyViolation);
  std::vector<std::string> rp_id_texts;
  if (rp_ids != nullptr) {
    if (rp_ids->size() > key.capabilities.max_rp_ids_for_min_pin_length) return status_reply(kCtap2ErrKeyStoreFull);
    for (const Value& rp_id : *rp_ids) {
      if (rp_id.as_text() == nullptr) return status_reply(kCtap2ErrCborUnexpectedType);
      rp_id_texts.push_back(*rp_id.as_text());
    }
  }
  if (force_change == true && !stored.pin) return status_reply(kCtap2ErrPinNotSet);

  if (length) stored.min_pin_length = new_length;
  if (rp_ids != nullptr) stored.min_pin_length_rp_ids = std::move(rp_id_texts);
  // A PIN shorter than the new minimum has to be changed before it is used again.
  if (force_change == true || (stored.pin && stored.pin->code_points < new_length)) stored.force_pin_change = true;
  return ok_reply();
}

}  // namespace

std::vector<std::uint8_t> authenticator_config(Authenticator& key, std::span<const std::uint8_t> parameters) {
  auto map = read_parameter_map(parameters);
  if (const auto* status = std::get_if<std::uint8_t>(&map)) return status_reply(*status);
  RequestMembers members(std::get<Value>(map));
  const auto subcommand = members.unsigned_number(0x01);
  const Value* subcommand_parameters = members.map(0x02);
  const auto protocol = members.unsigned_number(0x03);
  const auto pin_uv_auth_param = members.bytes(0x04);
  if (members.error()) return status_reply(members.error());
  if (!subcommand) return status_reply(kCtap2ErrMissingParameter);

  if (protected_by_verification(key) || pin_uv_auth_param) {
    Bytes message(32, 0xFF);
    message.push_back(kCtapAuthenticatorConfig);
    message.push_back(static_cast<std::uint8_t>(*subcommand));
    if (const auto raw = raw_member(parameters, 0x02)) message.insert(message.end(), raw->begin(), raw->end());
    if (const std::uint8_t status =
            check_pin_uv_auth(key, protocol, pin_uv_auth_param, message, kPermissionAuthenticatorConfig)) {
      return status_reply(status);
    }
  }

  if (*subcommand == kToggleAlwaysUv && key.capabilities.always_uv) {
    key.stored.always_uv = !key.stored.always_uv;
    return ok_reply();
  }
  if (*subcommand == kSetMinPinLength && key.capabilities.set_min_pin_length) {
    return set_min_pin_length(key, subcommand_parameters);
  }
  return status_reply(kCtap2ErrInvalidSubcommand);
}

}  // namespace softkey
