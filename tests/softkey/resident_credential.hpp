#pragma once
// A discoverable credential as the key stores it. Names are kept as the bytes given, so a test can
// store names that are long or not valid UTF-8; the key sends them back as CBOR text strings
// unchanged, as keys that cut names at a byte limit do.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qvd/cbor/value.hpp"

namespace softkey {

struct ResidentCredential {
  std::string rp_id;
  std::optional<std::string> rp_name;
  std::vector<std::uint8_t> user_id;
  std::optional<std::string> user_name;
  std::optional<std::string> user_display_name;
  // Left empty, the key makes up 16 random bytes.
  std::vector<std::uint8_t> credential_id;
  // A COSE_Key; left empty, the key makes a fresh ES256 key.
  std::optional<qvd::cbor::Value> public_key;
  // credProtect level (1-3), sent with the credential when set.
  std::optional<std::uint8_t> cred_protect;
};

}  // namespace softkey
