#pragma once
// The getAssertion and getNextAssertion reply: the credential, the authenticator data, the
// signature, and for discoverable credentials the user and the count of further assertions. The
// signature is kept as sent, not verified.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ctap2/authenticator_data.hpp"
#include "ctap2/secret_bytes.hpp"
#include "qvd/result.hpp"

namespace qvd::ctap2 {

// Names are read with U+FFFD in place of ill-formed UTF-8; absent names are empty.
struct AssertionUser {
  std::vector<std::uint8_t> id;
  std::string name;
  std::string display_name;
};

struct Assertion {
  // Absent when the key left the credential out, as keys may when the allow list held one id.
  std::optional<std::vector<std::uint8_t>> credential_id;
  AuthenticatorData auth_data;
  std::vector<std::uint8_t> signature;
  std::optional<AssertionUser> user;
  std::optional<std::uint64_t> number_of_credentials;
  // Decrypted by the exchange that asked for hmac-secret: one 32-byte output per salt.
  std::vector<SecretBytes> hmac_secret_outputs;
};

// Reads the bytes after the status byte. Error texts are English.
Result<Assertion> parse_get_assertion_reply(std::span<const std::uint8_t> reply);

}  // namespace qvd::ctap2
