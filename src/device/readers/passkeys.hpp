#pragma once
// The passkey records as the application takes them from the device service and hands them
// to the page: the stored-credential counts, and one discoverable credential with its byte
// strings as lower-case hexadecimal texts.

#include <cstdint>
#include <vector>

#include "qvd/json.hpp"
#include "qvd/passkeys.hpp"
#include "qvd/result.hpp"

namespace zo::device {

struct PasskeyMetadataDto {
  std::uint32_t existing_resident_credentials_count = 0;
  std::uint32_t max_possible_remaining_resident_credentials_count = 0;
  bool operator==(const PasskeyMetadataDto&) const = default;
};

// Calls member(name, field) for both counts, in their order; both are required.
struct PasskeyMetadataMembers {
  template <class Metadata, class Member>
  void operator()(Metadata& metadata, Member&& member) const {
    member("existingResidentCredentialsCount", metadata.existing_resident_credentials_count);
    member("maxPossibleRemainingResidentCredentialsCount", metadata.max_possible_remaining_resident_credentials_count);
  }
};

// Calls member(name, field) for the seven texts of a passkey, in their order; all are required.
struct PasskeyEntryMembers {
  template <class Entry, class Member>
  void operator()(Entry& entry, Member&& member) const {
    member("credentialId", entry.credential_id);
    member("rpId", entry.rp_id);
    member("rpName", entry.rp_name);
    member("userName", entry.user_name);
    member("userDisplayName", entry.user_display_name);
    member("userId", entry.user_id);
    member("rpidHash", entry.rpid_hash);
  }
};

namespace readers {

// getPasskeyMetadata: both counts, each from 0 to 4294967295.
qvd::Result<PasskeyMetadataDto> passkey_metadata(const qvd::Json& reply);
// listPasskeys: an array of passkeys in the service's order; one unreadable element makes the
// whole list unreadable.
qvd::Result<std::vector<qvd::PasskeyEntryDto>> passkey_list(const qvd::Json& reply);

}  // namespace readers

qvd::Json to_json(const PasskeyMetadataDto& metadata);
// An array of the passkeys, each with its seven members in order.
qvd::Json to_json(const std::vector<qvd::PasskeyEntryDto>& passkeys);

}  // namespace zo::device
