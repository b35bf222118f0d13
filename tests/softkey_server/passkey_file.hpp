#pragma once
// The passkeys a key program starts with (--passkeys FILE), so that end-to-end tests can list and
// delete them: a JSON array of objects with the text members rpId (required), rpName, userName
// and userDisplayName. Each user handle is the user name's bytes, or the entry's position when
// the name is absent, so that two entries of one relying party stay two credentials.

#include <filesystem>
#include <vector>

#include "qvd/result.hpp"
#include "softkey/resident_credential.hpp"

namespace softkey_server {

qvd::Result<std::vector<softkey::ResidentCredential>> read_passkey_file(const std::filesystem::path& file);

}  // namespace softkey_server
