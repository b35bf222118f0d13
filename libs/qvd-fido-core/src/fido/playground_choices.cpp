/*
 * Turns the request's words and the key's option flags into decisions, without talking to the key.
 * Registration reads its words through read_requirement and hands the result to the verification
 * and rk choices. The PIN forecast compares the raw words itself, so a change to the accepted
 * words has to be made in both places.
 */
#include "fido/playground_choices.hpp"

#include <string>

#include "fido/coded_texts.hpp"

namespace qvd::fido {

Requirement read_requirement(std::string_view word) {
  if (word == "required") return Requirement::Required;
  if (word == "discouraged") return Requirement::Discouraged;
  return Requirement::Preferred;
}

Result<PlaygroundUvMode> choose_playground_uv_mode(bool pin_given, Requirement requirement, const OptionFlags& key) {
  if (pin_given && key.client_pin) {
    if (key.force_pin_change) return fail(std::string(kForcePinChange));
    return PlaygroundUvMode::Pin;
  }
  if (requirement == Requirement::Discouraged) return PlaygroundUvMode::None;
  if (key.uv) return PlaygroundUvMode::BuiltIn;
  if (key.client_pin) return fail(std::string(kPinRequiredForOperation));
  if (requirement == Requirement::Required) return fail(std::string(kUvUnavailable));
  return PlaygroundUvMode::None;
}

Result<bool> check_resident_key_support(Requirement resident_key, const OptionFlags& key) {
  switch (resident_key) {
    case Requirement::Discouraged:
      return false;
    case Requirement::Preferred:
      return key.rk;
    case Requirement::Required:
      if (!key.rk) return fail(std::string(kRkUnsupported));
      return true;
  }
  return false;
}

Result<bool> playground_pin_needed(const PlaygroundPinCheckRequest& request, const OptionFlags& key) {
  const bool registration = request.operation == "register";
  const bool uv_wanted = request.user_verification != "discouraged";
  const bool rk_wanted = registration && request.resident_key && *request.resident_key != "discouraged";
  if (!key.client_pin) return false;
  // The key's own verification is enough here, so no PIN is asked for, even for a discoverable
  // credential.
  if (uv_wanted && key.uv) return false;
  const bool uv_needed = uv_wanted || key.always_uv;
  bool needed = uv_needed;
  // Example: a registration with verification "discouraged" and residentKey "preferred", on a key
  // with a PIN and rk, needs the PIN; with residentKey "discouraged", always_uv off and
  // make_cred_uv_not_rqd on, it does not.
  if (registration) needed = (rk_wanted && key.rk) || uv_needed || !key.make_cred_uv_not_rqd;
  if (needed && key.force_pin_change) return fail(std::string(kForcePinChange));
  return needed;
}

}  // namespace qvd::fido
