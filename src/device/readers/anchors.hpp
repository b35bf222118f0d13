#pragma once
// The replies of the ledger's anchor requests: the device service answers a credential id or
// key handle as an array of byte values, and a U2F identification that recognised nothing as
// null.

#include <optional>

#include "qvd/json.hpp"
#include "qvd/requests.hpp"
#include "qvd/result.hpp"

namespace zo::device::readers {

// registerKeyAnchor, registerKeyAnchorU2f and identifyKey: integers from 0 to 255.
qvd::Result<qvd::ByteString> byte_string(const qvd::Json& reply);
// identifyKeyU2f and identifyKeyU2fSilent: a byte string, or none for null.
qvd::Result<std::optional<qvd::ByteString>> optional_byte_string(const qvd::Json& reply);

}  // namespace zo::device::readers
