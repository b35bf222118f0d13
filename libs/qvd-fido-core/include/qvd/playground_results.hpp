#pragma once
// What the playground answers: a registration's and an authentication's results, byte strings
// as lower-case hexadecimal texts, members in the order the screen reads them. The device
// service writes them; the application reads them back before passing them on.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qvd/json.hpp"

namespace qvd {

struct PlaygroundFlags {
  bool user_present = false;
  bool user_verified = false;
  bool attested_credential_data = false;
  bool extension_data = false;
};

struct PlaygroundRegisterResult {
  std::string rp_id;
  std::string credential_id;
  std::string user_id;
  std::string user_name;
  bool resident_key = false;
  std::string user_verification;
  std::string resident_key_requirement;
  std::string attestation;
  bool user_verification_satisfied = true;
  std::int32_t public_key_alg = 0;
  std::string public_key_type;
  std::string public_key;
  std::string public_key_pem;
  std::string aaguid;
  std::string fmt;
  std::string attestation_type;
  std::int32_t attestation_alg = 0;
  std::optional<bool> attestation_verified;
  std::optional<std::string> attestation_subject;
  std::uint64_t attestation_cert_count = 0;
  PlaygroundFlags flags;
  std::uint32_t sign_count = 0;
  std::string rp_id_hash;
  std::string auth_data;
  std::string challenge;
  std::vector<std::string> extensions;
  std::uint64_t elapsed_ms = 0;
};

struct PlaygroundAssertion {
  std::string credential_id;
  std::string user_id;
  std::string user_name;
  std::string user_display_name;
  bool user_verification_satisfied = true;
  PlaygroundFlags flags;
  std::uint32_t sign_count = 0;
  std::string signature;
  std::optional<bool> signature_verified;
  bool rp_id_hash_matches = false;
  std::string auth_data;
  std::vector<std::string> extensions;
};

struct PlaygroundAuthenticateResult {
  std::string rp_id;
  std::string challenge;
  bool discoverable = false;
  std::string user_verification;
  std::vector<PlaygroundAssertion> assertions;
  std::uint64_t elapsed_ms = 0;
};

Json to_json(const PlaygroundFlags& flags);
Json to_json(const PlaygroundRegisterResult& result);
Json to_json(const PlaygroundAssertion& assertion);
Json to_json(const PlaygroundAuthenticateResult& result);

}  // namespace qvd
