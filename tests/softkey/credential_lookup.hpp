#pragma once
// Finding the key's credentials for a relying party: by id (an exclude or allow list), or the
// discoverable ones. A credential is usable when its id unseals under the relying party
// (credential_sealing.hpp); resident ones come with what the key stores of them. Resident
// credentials a test stored with an id of its own are listed by credential management but
// cannot sign, as if the key had lost their private keys.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "softkey/authenticator.hpp"
#include "softkey/credential_sealing.hpp"
#include "softkey/resident_credential.hpp"

namespace softkey {

struct FoundCredential {
  SealedCredential sealed;
  std::optional<ResidentCredential> resident;
};

std::optional<FoundCredential> find_credential(const Authenticator& key, const std::string& rp_id,
                                               std::span<const std::uint8_t> id);

// The relying party's discoverable credentials, the most recently made first.
std::vector<FoundCredential> discoverable_credentials(const Authenticator& key, const std::string& rp_id);

}  // namespace softkey
