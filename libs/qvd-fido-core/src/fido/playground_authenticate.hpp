#pragma once
// playgroundAuthenticate and playgroundPinRequirement: one getAssertion on the selected key for
// the playground's relying party, every assertion checked against the session's known
// credentials; and, before an operation starts, whether it will need the PIN.

#include "fido/playground_results.hpp"
#include "qvd/requests.hpp"
#include "qvd/result.hpp"
#include "qvd/service.hpp"

namespace qvd::fido {

// The allow list is checked before the key is opened; the key is closed before the signatures
// are checked. An empty allow list asks for the key's discoverable credentials.
Result<PlaygroundAuthenticateResult> handle_playground_authenticate(DeviceService& service,
                                                                    const PlaygroundAuthenticateRequest& request);

// Opens the key only for its options; a key whose getInfo fails needs no PIN.
Result<bool> handle_playground_pin_requirement(DeviceService& service, const PlaygroundPinCheckRequest& request);

}  // namespace qvd::fido
