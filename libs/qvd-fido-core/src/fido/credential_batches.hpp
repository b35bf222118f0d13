#pragma once
// Credential id lists longer than a key takes in one request (its maxCredentialCountInList, or
// what fits its maxMsgSize) are sent in batches: silent probes (getAssertion with "up" false, no
// touch) find the batch that holds one of the key's credentials, and only that batch goes into
// the request the user touches the key for. A list within the limits is one batch, sent as the
// request would send it anyway. Registration cuts a list only once the key refused it whole
// (make_credential.hpp).

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "ctap2/authenticator_info.hpp"
#include "ctaphid/connection.hpp"
#include "qvd/result.hpp"

namespace qvd::fido {

using CredentialIds = std::vector<std::vector<std::uint8_t>>;

struct ListLimits {
  std::optional<std::uint64_t> max_count;  // ids per list; no limit when the key reports none
  std::uint64_t max_message_size = 0;      // bytes per request
};

// The key's reported limits. A key that reports no message size (or 0) is held only to what one
// CTAPHID message carries, as is a key that reports more.
ListLimits list_limits(const ctap2::AuthenticatorInfo& info);

// The ids in their order, a batch closed where the next id would pass the count or make
// `request_size` of the batch pass the message size. An id too large for any batch gets one of
// its own (the key then answers for it).
std::vector<CredentialIds> credential_batches(const CredentialIds& ids, const ListLimits& limits,
                                              const std::function<std::size_t(const CredentialIds&)>& request_size);

// Probes the batches in order under `rp_id`, each with a fresh challenge: the index of the first
// the key answers with an assertion, none when it answers NO_CREDENTIALS to every one. Any other
// failure ends the search and is the answer.
Result<std::optional<std::size_t>> find_batch_with_credential(ctaphid::Connection& connection, std::string_view rp_id,
                                                              const std::vector<CredentialIds>& batches);

}  // namespace qvd::fido
