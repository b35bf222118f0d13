#pragma once
// Identifying the connected key among the ledger's records: the key is handed the anchor
// credential ids (or U2F key handles) the ledger knows and recognises its own.

#include <optional>
#include <vector>

#include "qvd/requests.hpp"
#include "qvd/result.hpp"
#include "qvd/service.hpp"

namespace qvd::fido {

// A getAssertion over all the ids that the user touches the key for; the recognised id. When the
// key leaves the credential out of its answer and the request named one id, that id.
Result<ByteString> identify_key(DeviceService& service, const IdentifyKey& request);

// The first handle the key recognises without a touch, confirmed by a touch: the handle, or none
// when the key recognises none or refuses the touch authentication.
Result<std::optional<ByteString>> identify_key_u2f(DeviceService& service, const std::vector<ByteString>& key_handles);

// The first handle the key recognises, without a touch; none when it recognises none.
Result<std::optional<ByteString>> identify_key_u2f_silent(DeviceService& service,
                                                          const std::vector<ByteString>& key_handles);

}  // namespace qvd::fido
