#pragma once
// The playground's decisions from the request's words and the key's options, made before the
// key is asked anything: how the user is verified, whether the credential is discoverable, and
// whether the operation will need the PIN. Words are compared exactly ("Required" is no
// "required").

#include <string_view>

#include "fido/device_info.hpp"
#include "qvd/requests.hpp"
#include "qvd/result.hpp"

namespace qvd::fido {

// userVerification and residentKey: "required", "discouraged", anything else preferred.
enum class Requirement { Discouraged, Preferred, Required };
Requirement read_requirement(std::string_view word);

enum class PlaygroundUvMode { Pin, BuiltIn, None };

// A usable PIN (given and the key has one) decides first, also when verification is
// discouraged, and fails on a key demanding a PIN change; then discouraged means none; then the
// key's own verification; a key with a PIN fails with PIN_REQUIRED; without either, required
// fails with UV_UNAVAILABLE and preferred means none. `pin_given`: not blank after trimming.
Result<PlaygroundUvMode> choose_playground_uv_mode(bool pin_given, Requirement requirement, const OptionFlags& key);

// The rk option to send: discouraged false, preferred the key's rk, required true on a key with
// rk and RK_UNSUPPORTED otherwise.
Result<bool> check_resident_key_support(Requirement resident_key, const OptionFlags& key);

// Whether the operation the screen is about to start will need the PIN, or FORCE_PIN_CHANGE
// when it would and the key demands a PIN change.
Result<bool> playground_pin_needed(const PlaygroundPinCheckRequest& request, const OptionFlags& key);

}  // namespace qvd::fido
