#pragma once
// The authenticatorMakeCredential reply: the attestation format, the authenticator data with the
// new credential, and the attestation statement. The attestation is kept as sent, not verified.

#include <cstdint>
#include <span>
#include <string>

#include "ctap2/authenticator_data.hpp"
#include "qvd/cbor/value.hpp"
#include "qvd/result.hpp"

namespace qvd::ctap2 {

struct MakeCredentialReply {
  std::string fmt;
  AuthenticatorData auth_data;  // its attested credential is always there
  cbor::Value att_stmt;         // a map, members in the key's order

  const AttestedCredential& credential() const { return *auth_data.attested_credential; }
};

// Reads the bytes after the status byte. Error texts are English.
Result<MakeCredentialReply> parse_make_credential_reply(std::span<const std::uint8_t> reply);

}  // namespace qvd::ctap2
