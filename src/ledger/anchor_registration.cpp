/*
 * Decides how a key may be registered as an anchor, then builds and sends the matching request.
 * The policy in anchor_request works only from the device information and the caller's arguments,
 * so a refusal is settled before the device client is used. The checks run in order, and the first
 * that fails gives the message.
 */
#include "ledger/anchor_registration.hpp"

#include "device/readers/anchors.hpp"
#include "qvd/service.hpp"
#include "qvd/text.hpp"

namespace zo::ledger {
namespace {

constexpr std::string_view kTouchOnlyNotAllowed =
    "TOUCH_ONLY_NOT_ALLOWED: このキーは本人確認なしでは登録できない設定です。";
constexpr std::string_view kPinRequired = "PIN_REQUIRED: このセキュリティキーの登録にはPINの入力が必要です。";
constexpr std::string_view kPinNotSet =
    "PIN_NOT_SET: キーの登録には PIN または指紋による本人確認が必要です。先に PIN を設定してください。";
constexpr std::string_view kForcePinChange =
    "FORCE_PIN_CHANGE: このキーは次回 PIN 変更が必要なため、PIN を変更するまで PIN を使う操作はできません。";

}  // namespace

// An absent PIN and one of blanks only both count as none, so "   " falls through to built-in
// verification.
bool pin_given(const qvd::OptionalPin& pin) { return pin && !qvd::trim_white_space(pin->view()).empty(); }

qvd::Result<qvd::ServiceRequest> anchor_request(const device::DeviceInfoDto& info, std::vector<qvd::ByteString> known,
                                                const qvd::OptionalPin& pin, bool allow_touch_only) {
  const bool u2f = info.protocol == "u2f";
  const bool with_pin = pin_given(pin);
  const bool built_in_uv = info.supports_user_verification && !with_pin;
  // A key with a PIN set never gets by on touch: with has_pin true, no PIN typed and no built-in
  // verification, the answer is PIN_REQUIRED even when the caller allows touch alone.
  const bool touch_only = allow_touch_only && !(u2f || with_pin || built_in_uv || info.has_pin);
  // A key that does not report always_uv is treated as not demanding verification.
  if (touch_only && info.always_uv.value_or(false)) return qvd::fail(std::string(kTouchOnlyNotAllowed));
  if (!touch_only && !(u2f || with_pin || built_in_uv)) {
    return qvd::fail(std::string(info.has_pin ? kPinRequired : kPinNotSet));
  }
  // Only matters when a PIN would be used; built-in verification goes ahead despite a pending
  // change.
  if (with_pin && info.force_pin_change.value_or(false)) return qvd::fail(std::string(kForcePinChange));
  // The U2F request is given the known handles only; a PIN that was typed is not passed on.
  if (u2f) return qvd::ServiceRequest(qvd::RegisterKeyAnchorU2f{.known_key_handles = std::move(known)});
  // At most one of the PIN, built_in_uv and touch_only is set here, and a blank PIN is replaced by
  // none.
  return qvd::ServiceRequest(qvd::RegisterKeyAnchor{.known_credential_ids = std::move(known),
                                                    .pin = with_pin ? pin : std::nullopt,
                                                    .use_built_in_uv = built_in_uv,
                                                    .allow_touch_only = touch_only});
}

qvd::Result<qvd::ByteString> register_anchor_credential(device::DeviceClient& client, const device::DeviceInfoDto& info,
                                                        std::vector<qvd::ByteString> known, const qvd::OptionalPin& pin,
                                                        bool allow_touch_only) {
  auto request = anchor_request(info, std::move(known), pin, allow_touch_only);
  if (!request) return request.failure();
  // The byte_string reader turns the reply into the credential's bytes.
  return client.send(std::move(*request), qvd::discarding_sink(), device::readers::byte_string);
}

bool is_already_registered_error(std::string_view text) {
  return text.find("ALREADY_REGISTERED") != std::string_view::npos;
}

}  // namespace zo::ledger
