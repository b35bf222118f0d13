#pragma once
// authenticatorGetAssertion (0x02) and authenticatorGetNextAssertion (0x08).
//
// With an allow list the first id the key knows under the relying party signs (ids longer than
// maxCredentialIdLength are passed over); without one the relying party's discoverable
// credentials sign, the most recent first, numberOfCredentials telling how many, and
// getNextAssertion gives the others, each only directly after the request that gave the one
// before and within 30 seconds of it (else CTAP2_ERR_NOT_ALLOWED). "up" false asks for no touch
// and leaves the UP flag clear. The signature covers authenticatorData | clientDataHash, and
// every signature counts on the key's one counter. The response holds the credential (left out,
// when the key is configured so, for an allow list of one id), the user of a resident
// credential (its id; name and display name too when the user was verified), and hmac-secret
// outputs (hmac_secret_extension.hpp).
//
// A request is read whole first (MISSING_PARAMETER without rpId or clientDataHash,
// CBOR_UNEXPECTED_TYPE, LIMIT_EXCEEDED for an allow list longer than maxCredentialCountInList),
// then checked in the key generation's order (user_verification.hpp names the statuses):
//   CTAP 2.1: zero-length pinUvAuthParam; pinUvAuthProtocol; options: "uv", "rk"
//     (UNSUPPORTED_OPTION); alwaysUv when "up" is not false; the token (permission ga);
//     hmac-secret; NO_CREDENTIALS at once; the touch (or built-in UV).
//   CTAP 2.0 and 2.1-PRE: zero-length pinUvAuthParam; pinUvAuthProtocol; the token; options:
//     "uv", "rk" (INVALID_OPTION); alwaysUv; hmac-secret; the touch; NO_CREDENTIALS only after
//     it, so that a key does not tell who holds no credential without the user's consent.

#include <cstdint>
#include <span>

#include "softkey/authenticator.hpp"
#include "softkey/ctap_commands.hpp"

namespace softkey {

CtapAnswer get_assertion(Authenticator& key, std::span<const std::uint8_t> parameters);
CtapAnswer get_next_assertion(Authenticator& key);

}  // namespace softkey
