#pragma once
// The attestation statement of a new credential, in the format the key is configured for
// (KeyConfig::attestation): "packed" signed by the key's attestation key with its certificate in
// x5c, "packed" self attestation signed by the new credential's own key, or "none" with an empty
// statement. Signatures cover authenticatorData | clientDataHash.

#include <cstdint>
#include <span>
#include <string>

#include "qvd/cbor/value.hpp"
#include "softkey/authenticator.hpp"
#include "softkey/credential_key.hpp"

namespace softkey {

struct AttestationStatement {
  std::string format;
  qvd::cbor::Value statement;
};

AttestationStatement attest(const Authenticator& key, const CredentialKey& credential,
                            std::span<const std::uint8_t> authenticator_data,
                            std::span<const std::uint8_t> client_data_hash);

}  // namespace softkey
