#pragma once
// How the playground answers a failure of its registration (makeCredential statuses first
// written with format_ctap_response_status) and of its authentication.

#include "fido/failure_rules.hpp"
#include "qvd/result.hpp"

namespace qvd::fido {

// Registration, and authentication that named allowed credentials.
extern const RuleList kPlaygroundRules;
// Authentication that named no allowed credentials: the same, and a key without the
// playground's passkey answers the PLAYGROUND_NO_PASSKEY text.
extern const RuleList kPlaygroundDiscoverableAuthenticationRules;

// A playground getAssertion failure, by the list that fits the request.
Failure playground_authentication_failure(const Failure& failure, bool allowed_credentials_named);

}  // namespace qvd::fido
