#include "softkey/user_verification.hpp"

#include "softkey/ctap_reply.hpp"
#include "softkey/pin_protocol.hpp"
#include "softkey/pin_uv_auth_check.hpp"

namespace softkey {

bool UserVerification::is_selection_probe() const {
  const auto& param = request_.pin_uv_auth_param;
  return param && param->empty() && (key_.capabilities.client_pin || key_.capabilities.permission_tokens);
}

CtapAnswer UserVerification::answer_selection_probe() const {
  const Authenticator* key = &key_;
  return TouchWait{[key] { return status_reply(key->stored.pin ? kCtap2ErrPinInvalid : kCtap2ErrPinNotSet); },
                   kCtap2ErrOperationDenied};
}

std::uint8_t UserVerification::check_protocol() const {
  if (!request_.pin_uv_auth_param) return kCtap2Ok;
  const auto& protocol = request_.pin_uv_auth_protocol;
  if (!protocol) return kCtap2ErrMissingParameter;
  if (!PinProtocol::numbered(*protocol) || !key_.capabilities.supports_protocol(*protocol)) {
    return kCtap1ErrInvalidParameter;
  }
  return kCtap2Ok;
}

std::uint8_t UserVerification::check_uv_option(std::uint8_t without_built_in_uv) {
  if (request_.pin_uv_auth_param || request_.uv != true) return kCtap2Ok;
  if (!key_.capabilities.built_in_uv) return without_built_in_uv;
  if (!key_.capabilities.uv_configured) return kCtap2ErrInvalidOption;
  built_in_uv_ = true;
  return kCtap2Ok;
}

std::uint8_t UserVerification::check_always_uv() {
  if (!key_.stored.always_uv || request_.pin_uv_auth_param || built_in_uv_) return kCtap2Ok;
  if (key_.capabilities.uv_configured) {
    built_in_uv_ = true;
    return kCtap2Ok;
  }
  return key_.stored.pin ? kCtap2ErrPuatRequired : kCtap2ErrPinNotSet;
}

std::uint8_t UserVerification::require_verification(bool exempt) const {
  const bool wants_verification =
      key_.capabilities.ctap21 ? key_.protected_by_user_verification() : key_.stored.pin.has_value();
  if (exempt || !wants_verification || request_.pin_uv_auth_param || built_in_uv_) return kCtap2Ok;
  return kCtap2ErrPuatRequired;
}

std::uint8_t UserVerification::check_token() {
  if (!request_.pin_uv_auth_param) return kCtap2Ok;
  if (!key_.protected_by_user_verification()) return kCtap2ErrPinNotSet;
  if (const std::uint8_t status = check_pin_uv_auth(key_, request_.pin_uv_auth_protocol, request_.pin_uv_auth_param,
                                                    request_.client_data_hash, permission_)) {
    return status;
  }
  PinUvAuthToken& token = *key_.ram.token;
  if (token.rp_id && *token.rp_id != request_.rp_id) return kCtap2ErrPinAuthInvalid;
  if (key_.capabilities.ctap21 && !token.rp_id) token.rp_id = request_.rp_id;
  user_verified_ = true;
  return kCtap2Ok;
}

std::uint8_t UserVerification::check_uv_retries() const {
  return key_.stored.uv_retries <= 0 ? kCtap2ErrUvBlocked : kCtap2Ok;
}

std::uint8_t UserVerification::match_built_in_uv() {
  const std::uint8_t status = key_.match_built_in_uv();
  if (status == kCtap2Ok) user_verified_ = true;
  return status;
}

void UserVerification::end_token_use() {
  if (key_.capabilities.ctap21 && key_.ram.token) key_.ram.token->permissions &= kPermissionLargeBlobWrite;
}

}  // namespace softkey
