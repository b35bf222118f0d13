#pragma once
// playgroundRegister: a credential for the playground's relying party on the selected key, with
// everything the key answered and what its attestation proves. Nothing is kept: the front end
// holds the session's credentials.

#include "fido/playground_results.hpp"
#include "qvd/requests.hpp"
#include "qvd/result.hpp"
#include "qvd/service.hpp"

namespace qvd::fido {

// The inputs are checked before any key is opened. The key is opened twice: for its options
// (closed at once) and for makeCredential, which must find the same key.
Result<PlaygroundRegisterResult> handle_playground_register(DeviceService& service,
                                                            const PlaygroundRegisterRequest& request);

}  // namespace qvd::fido
