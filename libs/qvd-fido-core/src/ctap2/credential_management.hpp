#pragma once
// Credential management: counting, listing and deleting the discoverable credentials a key
// stores, under the standard command (0x0A) or the preview command (0x41) that keys before
// CTAP 2.1 know, as the device's settings say.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ctap2/client.hpp"
#include "ctap2/client_pin.hpp"
#include "qvd/cbor/value.hpp"
#include "qvd/result.hpp"

namespace qvd::ctap2 {

inline constexpr std::uint8_t kCmdCredentialManagement = 0x0A;
inline constexpr std::uint8_t kCmdCredentialManagementPreview = 0x41;

struct CredsMetadata {
  std::uint64_t existing_resident_credentials_count = 0;
  std::uint64_t max_possible_remaining_resident_credentials_count = 0;
};

// Names a key stores are read with U+FFFD in place of ill-formed UTF-8.
struct RelyingPartyEntry {
  std::string id;
  std::string name;  // empty when the key stores none
  std::vector<std::uint8_t> id_hash;
};

struct StoredCredential {
  std::vector<std::uint8_t> credential_id;
  std::vector<std::uint8_t> user_id;
  std::string user_name;          // empty when none
  std::string user_display_name;  // empty when none
};

class CredentialManagement {
 public:
  // Obtains the token that goes with the command: getPinToken's while the preview command is
  // in use, else one with the credential-management permission.
  static Result<CredentialManagement> with_pin(Device& device, std::string_view pin);

  Result<CredsMetadata> metadata();
  // Every relying party, in the key's order (enumerateRPsBegin, then GetNextRP).
  Result<std::vector<RelyingPartyEntry>> relying_parties();
  // Every credential of one relying party, in the key's order.
  Result<std::vector<StoredCredential>> credentials(std::span<const std::uint8_t> rp_id_hash);
  Result<void> delete_credential(std::span<const std::uint8_t> credential_id);

 private:
  CredentialManagement(Device& device, PinUvAuthToken token) : device_(device), token_(std::move(token)) {}

  std::uint8_t command() const;
  // A subcommand authenticated with the token; the reply map (empty when the key sent none).
  Result<cbor::Value> authenticated(std::uint8_t sub_command, const std::optional<cbor::Value>& params);
  // A GetNext subcommand, which carries no authentication.
  Result<cbor::Value> next(std::uint8_t sub_command);
  Result<cbor::Value> send(cbor::Map request);

  Device& device_;
  PinUvAuthToken token_;
};

}  // namespace qvd::ctap2
