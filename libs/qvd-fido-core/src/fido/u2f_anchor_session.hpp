#pragma once
// What the three U2F anchor requests share: the raw connection to the selected key, refused when
// the key says it takes no U2F messages, the ledger's application parameter, and the check-only
// search for the first key handle the key recognises.

#include <optional>
#include <vector>

#include "fido/sessions.hpp"
#include "qvd/requests.hpp"
#include "qvd/result.hpp"
#include "qvd/service.hpp"
#include "u2f/challenge.hpp"

namespace qvd::fido {

struct U2fAnchorSession {
  RawHidSession raw;
  u2f::Parameter application{};  // SHA-256 of the ledger-anchor relying-party identifier
};

Result<U2fAnchorSession> open_u2f_anchor_session(DeviceService& service);

// The first of `key_handles`, in order, that the key recognises without a touch; none when it
// recognises none. A transport failure ends the search and is the answer.
Result<std::optional<ByteString>> first_recognised_key_handle(U2fAnchorSession& session,
                                                              const std::vector<ByteString>& key_handles);

}  // namespace qvd::fido
