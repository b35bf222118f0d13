#pragma once
// The hmac-secret extension. makeCredential {"hmac-secret": true} makes the credential with two
// CredRandoms, one for assertions with user verification and one for those without
// (credential_sealing.hpp), and answers {"hmac-secret": true} in the authenticator data.
// getAssertion {"hmac-secret": {1: keyAgreement, 2: saltEnc, 3: saltAuth, 4: pinUvAuthProtocol}}
// (protocol 1 when 4 is absent) shares a secret with the platform through the key agreement key
// of clientPIN, checks saltAuth over saltEnc, and answers HMAC-SHA-256(CredRandom, salt) for
// each of the one or two salts, encrypted for the platform; the CredRandom is the one for the
// assertion's UV bit, so the outputs differ with and without user verification.

#include <cstdint>
#include <optional>
#include <variant>

#include "qvd/cbor/value.hpp"
#include "softkey/authenticator.hpp"
#include "softkey/credential_sealing.hpp"
#include "softkey/pin_protocol.hpp"

namespace softkey {

struct HmacSecretInput {
  PinProtocol protocol;
  Bytes shared_secret;
  Bytes salts;  // 32 or 64 bytes

  HmacSecretInput(PinProtocol with, Bytes secret, Bytes salt_bytes);
  HmacSecretInput(const HmacSecretInput&) = default;
  HmacSecretInput& operator=(const HmacSecretInput&) = default;
  ~HmacSecretInput();
};

// makeCredential's input: whether the credential is to have CredRandoms; CTAP2_ERR_CBOR_UNEXPECTED_TYPE
// when it is not a boolean. A key that does not list the extension passes it over.
std::variant<bool, std::uint8_t> read_hmac_secret_request(const Authenticator& key, const qvd::cbor::Value* input);

// getAssertion's input, or the status a key answers: CTAP2_ERR_MISSING_PARAMETER without
// keyAgreement, saltEnc or saltAuth; CTAP2_ERR_CBOR_UNEXPECTED_TYPE for a member of another type;
// CTAP1_ERR_INVALID_PARAMETER for a protocol the key does not take or a key agreement key that
// is not a P-256 point; CTAP2_ERR_PIN_AUTH_INVALID when saltAuth is wrong;
// CTAP1_ERR_INVALID_LENGTH when the salts are not 32 or 64 bytes. std::nullopt when the request
// asks nothing of the extension, or the key does not list it.
std::variant<std::optional<HmacSecretInput>, std::uint8_t> read_hmac_secret_input(const Authenticator& key,
                                                                                  const qvd::cbor::Value* input);

// The encrypted output for a credential; std::nullopt for one made without hmac-secret.
std::optional<Bytes> hmac_secret_output(const HmacSecretInput& input, const SealedCredential& credential,
                                        bool user_verified);

}  // namespace softkey
