#include "fido/make_credential.hpp"

#include "ctap2/client.hpp"
#include "ctap2/status.hpp"
#include "fido/challenge.hpp"
#include "fido/credential_batches.hpp"
#include "fido/response_status.hpp"
#include "fido/sessions.hpp"
#include "fido/touch_timeout.hpp"

namespace qvd::fido {
namespace {

using ctap2::MakeCredentialParams;
using ctap2::MakeCredentialReply;

// The request's size, authenticated or not.
std::size_t request_size(const MakeCredentialParams& params, bool authenticated) {
  const std::vector<std::uint8_t> placeholder_auth(16);
  const auto auth = authenticated ? std::optional(std::span<const std::uint8_t>(placeholder_auth)) : std::nullopt;
  return ctap2::make_credential_request(params, {}, auth).size();
}

// How a key says that the exclude list is longer than it takes.
bool refuses_list_length(const Failure& failure) {
  return failure.status == ctap2::kErrLimitExceeded || failure.status == ctap2::kErrRequestTooLarge;
}

// The exclude list cut by the limits the key's getInfo reports; nothing when it goes whole (one
// batch, no limits reported, or a single id). A key need not refuse a longer list: some answer
// another status or silently ignore the ids past their limit, and would then make a second
// credential.
std::vector<CredentialIds> batches_by_reported_limits(ctaphid::Connection& connection,
                                                      const MakeCredentialParams& params, bool authenticated) {
  if (params.excluded_credential_ids.size() < 2) return {};
  auto info = ctap2::get_info(connection);
  if (!info) return {};
  MakeCredentialParams sized = params;
  auto batches = credential_batches(params.excluded_credential_ids, list_limits(*info), [&](const CredentialIds& ids) {
    sized.excluded_credential_ids = ids;
    return request_size(sized, authenticated);
  });
  if (batches.size() < 2) return {};
  return batches;
}

// One id per request: what a key that refuses a list its getInfo allowed still takes.
std::vector<CredentialIds> one_id_each(const CredentialIds& ids) {
  std::vector<CredentialIds> batches;
  for (const auto& id : ids) batches.push_back({id});
  return batches;
}

// Probes find the batch holding one of the key's credentials, which alone is sent (the key
// refuses it after the touch); with none found the request goes without an exclude list. Under a
// fresh challenge: a refused request's is never sent again.
Result<MakeCredentialReply> make_credential_in_batches(ctaphid::Connection& connection,
                                                       const MakeCredentialParams& params,
                                                       const std::optional<ctap2::SecretBytes>& token,
                                                       const std::vector<CredentialIds>& batches) {
  auto found = find_batch_with_credential(connection, params.rp_id, batches);
  if (!found) return found.failure();
  auto challenge = fresh_challenge();
  if (!challenge) return challenge.failure();
  MakeCredentialParams batch = params;
  batch.excluded_credential_ids = *found ? batches[**found] : CredentialIds{};
  batch.client_data.assign(challenge->begin(), challenge->end());
  return ctap2::send_make_credential(connection, batch, token);
}

// The exclude list in batches where the key's limits call for them, else whole; a key that
// refuses the whole list as too long is asked again one id at a time.
Result<MakeCredentialReply> make_credential_on(ctaphid::Connection& connection, const MakeCredentialParams& params) {
  auto token = ctap2::make_credential_token(connection, params);
  if (!token) return token.failure();
  const auto batches = batches_by_reported_limits(connection, params, token->has_value());
  if (!batches.empty()) return make_credential_in_batches(connection, params, *token, batches);
  auto reply = ctap2::send_make_credential(connection, params, *token);
  if (reply || !refuses_list_length(reply.failure()) || params.excluded_credential_ids.size() < 2) return reply;
  return make_credential_in_batches(connection, params, *token, one_id_each(params.excluded_credential_ids));
}

}  // namespace

Result<MakeCredentialReply> make_credential(DeviceService& service, const MakeCredentialParams& params,
                                           const ExpectedKey& expected) {
  auto session = open_raw_session(service, expected);
  if (!session) return session.failure();
  auto reply = make_credential_on(session->connection, params);
  if (reply) return reply;
  const Failure failure = reply.failure();
  if (failure.status) return response_status_failure(*failure.status);
  return map_touch_timeout_error(failure);
}

}  // namespace qvd::fido
