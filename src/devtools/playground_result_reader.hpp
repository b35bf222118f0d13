#pragma once
// The playground's results as the device service answered them, read back into their records
// before they go on to the screen. A reply that does not fit fails with the reader's message.

#include "qvd/json.hpp"
#include "qvd/playground_results.hpp"
#include "qvd/result.hpp"

namespace zo::devtools {

// Every member is required and of its kind; of a registration's, attestationVerified and
// attestationSubject may be missing (read as null), and an assertion's signatureVerified may be
// null.
qvd::Result<qvd::PlaygroundRegisterResult> read_playground_register_result(const qvd::Json& reply);
qvd::Result<qvd::PlaygroundAuthenticateResult> read_playground_authenticate_result(const qvd::Json& reply);

}  // namespace zo::devtools
