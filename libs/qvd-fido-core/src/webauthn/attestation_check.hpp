#pragma once
// What the attestation statement of a new credential proves: the statement's members, and
// whether its signature verifies over the authenticator data followed by the client data hash,
// with the first certificate's key (basic attestation) or, without certificates, with the new
// credential's own key (self attestation).

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "qvd/cbor/value.hpp"
#include "webauthn/credential_public_key.hpp"

namespace qvd::webauthn {

struct AttestationStatement {
  std::int32_t alg = 0;                             // 0 when the statement names none
  std::vector<std::uint8_t> signature;              // empty when there is none
  std::vector<std::vector<std::uint8_t>> x5c;       // DER certificates, the signer's first
};

// The members "alg", "sig" and "x5c" of a statement map; a member of another type, or an alg
// outside 32 bits, counts as absent.
AttestationStatement read_attestation_statement(const cbor::Value& statement);

struct AttestationCheck {
  std::optional<bool> verified;        // none: no signature, or nothing to check it with
  std::optional<std::string> subject;  // the first certificate's subject name
};

// No signature: nothing known. With certificates: the first is parsed (none known when it does
// not parse), its subject given ("CN=..., O=..." with short names, " + " inside a multi-valued
// name) and the signature checked with its key by the statement's alg. Without certificates: an
// alg other than the credential's is false, else the check with the credential's key.
AttestationCheck describe_attestation_certificate(const AttestationStatement& statement,
                                                  const CredentialPublicKey& credential_key,
                                                  std::span<const std::uint8_t> signed_data);

}  // namespace qvd::webauthn
