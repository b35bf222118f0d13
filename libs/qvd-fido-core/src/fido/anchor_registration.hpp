#pragma once
// Registering a key as the ledger's anchor: a FIDO2 key gets a non-resident credential under the
// ledger-anchor relying party (no passkey slot is taken), a U2F-only key a key handle under the
// application parameter of the same identifier. A key that already holds one of the ledger's
// credentials answers ALREADY_REGISTERED and gets nothing new.

#include "qvd/requests.hpp"
#include "qvd/result.hpp"
#include "qvd/service.hpp"

namespace qvd::fido {

// The new credential id. Without a PIN, built-in UV or leave for touch only, answers PIN_REQUIRED
// before the key is opened.
Result<ByteString> register_key_anchor(DeviceService& service, const RegisterKeyAnchor& request);

// The new key handle.
Result<ByteString> register_key_anchor_u2f(DeviceService& service, const RegisterKeyAnchorU2f& request);

}  // namespace qvd::fido
