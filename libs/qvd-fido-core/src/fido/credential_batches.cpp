#include "fido/credential_batches.hpp"

#include <algorithm>

#include "ctap2/get_assertion.hpp"
#include "ctap2/status.hpp"
#include "fido/challenge.hpp"

namespace qvd::fido {
namespace {

bool fits(const CredentialIds& batch, const ListLimits& limits,
          const std::function<std::size_t(const CredentialIds&)>& request_size) {
  if (limits.max_count && batch.size() > *limits.max_count) return false;
  return request_size(batch) <= limits.max_message_size;
}

}  // namespace

ListLimits list_limits(const ctap2::AuthenticatorInfo& info) {
  // Keys that report 0 mean no limit of their own.
  const std::uint64_t reported = info.max_msg_size.value_or(0);
  const std::uint64_t largest = reported > 0 ? reported : ctaphid::kMaxMessageSize;
  return ListLimits{.max_count = info.max_credential_count_in_list,
                    .max_message_size = std::min<std::uint64_t>(largest, ctaphid::kMaxMessageSize)};
}

std::vector<CredentialIds> credential_batches(const CredentialIds& ids, const ListLimits& limits,
                                              const std::function<std::size_t(const CredentialIds&)>& request_size) {
  std::vector<CredentialIds> batches;
  CredentialIds batch;
  for (const auto& id : ids) {
    batch.push_back(id);
    if (batch.size() > 1 && !fits(batch, limits, request_size)) {
      batch.pop_back();
      batches.push_back(std::move(batch));
      batch = {id};
    }
  }
  if (!batch.empty()) batches.push_back(std::move(batch));
  return batches;
}

Result<std::optional<std::size_t>> find_batch_with_credential(ctaphid::Connection& connection, std::string_view rp_id,
                                                              const std::vector<CredentialIds>& batches) {
  for (std::size_t index = 0; index < batches.size(); ++index) {
    auto challenge = fresh_challenge();
    if (!challenge) return challenge.failure();
    const auto client_data_hash = ctap2::sha256(*challenge);
    if (!client_data_hash) return client_data_hash.failure();
    const ctap2::AssertionRequest probe{.rp_id = std::string(rp_id),
                                        .client_data_hash = *client_data_hash,
                                        .allow_list = batches[index],
                                        .user_presence = false};
    auto assertions = ctap2::get_assertion(connection, probe);
    if (assertions) return std::optional<std::size_t>(index);
    if (assertions.failure().status != ctap2::kErrNoCredentials) return assertions.failure();
  }
  return std::optional<std::size_t>();
}

}  // namespace qvd::fido
