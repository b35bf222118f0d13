#pragma once
// The playground commands' argument `request`, read member by member into the device request's
// payload. A missing member without a default, or one of another type, is the reason the shell
// refuses the command with ("missing field `userName`"). The PIN is not read here: the command
// takes it out of its arguments as a secret first (CommandArgs::optional_secret_member).

#include "qvd/json.hpp"
#include "qvd/requests.hpp"
#include "qvd/result.hpp"

namespace zo::devtools {

inline constexpr std::string_view kPlaygroundRegisterShape = "struct PlaygroundRegisterRequest";
inline constexpr std::string_view kPlaygroundAuthenticateShape = "struct PlaygroundAuthenticateRequest";
inline constexpr std::string_view kPlaygroundPinCheckShape = "struct PlaygroundPinCheckRequest";

// excludeCredentials may be missing (none); the PIN is left absent.
qvd::Result<qvd::PlaygroundRegisterRequest> read_playground_register_request(const qvd::Json& request);
// allowCredentials, knownCredentials and userVerification are required; the PIN is left absent.
qvd::Result<qvd::PlaygroundAuthenticateRequest> read_playground_authenticate_request(const qvd::Json& request);
// residentKey may be missing or null.
qvd::Result<qvd::PlaygroundPinCheckRequest> read_playground_pin_check_request(const qvd::Json& request);

}  // namespace zo::devtools
