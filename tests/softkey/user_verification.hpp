#pragma once
// The checks of who asks that makeCredential and getAssertion share, each key generation making
// them in an order of its own (make_credential.hpp, get_assertion.hpp): a zero-length
// pinUvAuthParam, the pinUvAuthParam against the PIN/UV auth token (protocol 1 or 2, the
// command's permission, the token's relying party), the "uv" option against the key's built-in
// user verification, and alwaysUv. The user counts as verified by a token from the PIN or UV, or
// by built-in UV matching at the request's touch.

#include <cstdint>
#include <optional>
#include <string>

#include "softkey/authenticator.hpp"
#include "softkey/ctap_commands.hpp"

namespace softkey {

struct VerificationRequest {
  Bytes client_data_hash;
  std::string rp_id;
  std::optional<Bytes> pin_uv_auth_param;
  std::optional<std::uint64_t> pin_uv_auth_protocol;
  std::optional<bool> uv;  // the "uv" option
};

class UserVerification {
 public:
  UserVerification(Authenticator& key, const VerificationRequest& request, std::uint8_t permission)
      : key_(key), request_(request), permission_(permission) {}

  // A zero-length pinUvAuthParam, sent by a platform that lets the user pick one of several keys
  // by touch before it asks for the PIN.
  bool is_selection_probe() const;
  // Its answer after the touch: CTAP2_ERR_PIN_INVALID with a PIN set, CTAP2_ERR_PIN_NOT_SET
  // without; no touch, CTAP2_ERR_OPERATION_DENIED.
  CtapAnswer answer_selection_probe() const;
  // With a pinUvAuthParam: CTAP2_ERR_MISSING_PARAMETER without pinUvAuthProtocol,
  // CTAP1_ERR_INVALID_PARAMETER for a protocol the key does not take.
  std::uint8_t check_protocol() const;
  // The "uv" option, passed over when a pinUvAuthParam is sent: a key without built-in UV answers
  // `without_built_in_uv` (keys of CTAP 2.0 CTAP2_ERR_UNSUPPORTED_OPTION, of 2.1
  // CTAP2_ERR_INVALID_OPTION), one whose UV is not set up CTAP2_ERR_INVALID_OPTION.
  std::uint8_t check_uv_option(std::uint8_t without_built_in_uv);
  // alwaysUv on, and neither a pinUvAuthParam nor "uv": built-in UV when set up, else
  // CTAP2_ERR_PUAT_REQUIRED with a PIN set and CTAP2_ERR_PIN_NOT_SET without.
  std::uint8_t check_always_uv();
  // CTAP2_ERR_PUAT_REQUIRED (CTAP2_ERR_PIN_REQUIRED, the same byte, for keys of CTAP 2.0) when
  // the key wants its user verified and nothing would, unless `exempt`. Keys of CTAP 2.0 want it
  // once a PIN is set, keys of 2.1 once a PIN or built-in UV is.
  std::uint8_t require_verification(bool exempt) const;
  // The pinUvAuthParam against the token: CTAP2_ERR_PIN_NOT_SET when the key has nothing a token
  // could come from, CTAP2_ERR_PIN_AUTH_INVALID for a wrong MAC, no token, a token without the
  // permission or bound to another relying party. Keys of CTAP 2.1 bind an unbound token to the
  // request's relying party.
  std::uint8_t check_token();

  bool uses_built_in_uv() const { return built_in_uv_; }
  // CTAP2_ERR_UV_BLOCKED when built-in UV has no retries left.
  std::uint8_t check_uv_retries() const;
  // Built-in UV at the request's touch.
  std::uint8_t match_built_in_uv();
  bool user_verified() const { return user_verified_; }
  // After a request's touch, keys of CTAP 2.1 take from the token every permission but
  // largeBlobWrite: one token serves one request with user presence.
  void end_token_use();

 private:
  Authenticator& key_;
  const VerificationRequest& request_;
  std::uint8_t permission_;
  bool built_in_uv_ = false;
  bool user_verified_ = false;
};

}  // namespace softkey
