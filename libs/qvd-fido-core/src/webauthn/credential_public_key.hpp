#pragma once
// A credential's public key as a makeCredential reply carries it (a COSE key), in the forms the
// playground and the health check show and check it in. The key type follows the COSE "kty"
// alone; the key's own "alg" is not consulted.

#include <cstdint>
#include <string>
#include <vector>

#include "qvd/cbor/value.hpp"

namespace qvd::webauthn {

struct CredentialPublicKey {
  std::int32_t alg = 0;            // -7 (ES256), -8 (EdDSA) or 0 (another type)
  std::string type = "Unknown";    // "ES256", "EdDSA" or "Unknown"
  std::vector<std::uint8_t> raw;   // the point 0x04 | x | y, or the 32-byte Ed25519 key; empty otherwise
  std::string pem;                 // "-----BEGIN PUBLIC KEY-----" ... "-----END PUBLIC KEY-----"; empty otherwise
};

// kty 2 with 32-byte x and y is an ES256 key, kty 1 with a 32-byte x an EdDSA key; anything
// else (a missing or misshapen coordinate included) is of type "Unknown".
CredentialPublicKey read_credential_public_key(const cbor::Value& cose_key);

}  // namespace qvd::webauthn
