#pragma once
// The passkey requests: how many discoverable credentials a key stores, which they are, and
// deleting one. Each needs the key's PIN; without one the answer says whether a PIN must be
// entered or first set.

#include <string>
#include <vector>

#include "fido/sessions.hpp"
#include "qvd/passkeys.hpp"
#include "qvd/requests.hpp"
#include "qvd/result.hpp"
#include "qvd/service.hpp"

namespace qvd::fido {

Result<PasskeyMetadataDto> get_passkey_metadata(DeviceService& service, const OptionalPin& pin,
                                                const ExpectedKey& expected = std::nullopt);
// A relying party whose credentials cannot be read is left out; the failure is logged unless it
// only says the party has none.
Result<std::vector<PasskeyEntryDto>> list_passkeys(DeviceService& service, const OptionalPin& pin);
// The credential id is hexadecimal; a bad one is refused before the key is opened.
Result<void> delete_passkey(DeviceService& service, const std::string& credential_id, const OptionalPin& pin);

}  // namespace qvd::fido
