#pragma once
// authenticatorMakeCredential (0x01): ES256 or EdDSA credentials (the first algorithm of
// pubKeyCredParams the key lists), resident ("rk") or not, with hmac-secret
// (hmac_secret_extension.hpp) and the attestation the key is configured for (attestation.hpp).
// Credential ids are sealed (credential_sealing.hpp); a resident credential replaces the one of
// the same relying party and user id.
//
// A request is read whole first: a missing clientDataHash, rp, rp.id, user, user.id,
// pubKeyCredParams or algorithm member answers CTAP2_ERR_MISSING_PARAMETER, a member of another
// type CTAP2_ERR_CBOR_UNEXPECTED_TYPE, an exclude list longer than maxCredentialCountInList
// CTAP2_ERR_LIMIT_EXCEEDED. Then each key generation checks in its own order
// (user_verification.hpp names the statuses):
//   CTAP 2.1: zero-length pinUvAuthParam; pinUvAuthProtocol; algorithm (UNSUPPORTED_ALGORITHM);
//     options: "uv", "rk" on a key without resident keys (UNSUPPORTED_OPTION), "up" false
//     (INVALID_OPTION); alwaysUv; PUAT_REQUIRED (not for "rk" false when makeCredUvNotRqd); the
//     token (permission mc); the exclude list; the touch (or built-in UV); the credential.
//   CTAP 2.0 and 2.1-PRE: the exclude list; algorithm; options; zero-length pinUvAuthParam;
//     pinUvAuthProtocol; the token; alwaysUv; PIN_REQUIRED once a PIN is set; the touch; the
//     credential.
// A known id in the exclude list costs a touch and answers CTAP2_ERR_CREDENTIAL_EXCLUDED, also
// when no touch comes. A resident credential without room answers CTAP2_ERR_KEY_STORE_FULL.

#include <cstdint>
#include <span>

#include "softkey/authenticator.hpp"
#include "softkey/ctap_commands.hpp"

namespace softkey {

CtapAnswer make_credential(Authenticator& key, std::span<const std::uint8_t> parameters);

}  // namespace softkey
