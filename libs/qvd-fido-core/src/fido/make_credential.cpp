#include "fido/make_credential.hpp"

#include "ctap2/client.hpp"
#include "ctap2/status.hpp"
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

// One id per request: what a key takes whose getInfo cannot be read, reports no limit, or
// allowed the list it refused.
std::vector<CredentialIds> one_id_each(const CredentialIds& ids) {
  std::vector<CredentialIds> batches;
  for (const auto& id : ids) batches.push_back({id});
  return batches;
}

// The refused list cut by the limits the key's getInfo reports.
std::vector<CredentialIds> batches_the_key_takes(ctaphid::Connection& connection, const MakeCredentialParams& params,
                                                 bool authenticated) {
  auto info = ctap2::get_info(connection);
  if (!info) return one_id_each(params.excluded_credential_ids);
  MakeCredentialParams sized = params;
  auto batches = credential_batches(params.excluded_credential_ids, list_limits(*info), [&](const CredentialIds& ids) {
    sized.excluded_credential_ids = ids;
    return request_size(sized, authenticated);
  });
  if (batches.size() < 2) return one_id_each(params.excluded_credential_ids);
  return batches;
}

// After the key refused the whole list: silent probes, each under its own challenge, find the
// batch holding one of the key's credentials, and the registration goes again with that batch
// (with none found, the first: the key still checks what it can take). The registration keeps
// the caller's client data, which is what its answer is verified against.
Result<MakeCredentialReply> make_credential_in_batches(ctaphid::Connection& connection,
                                                       const MakeCredentialParams& params,
                                                       const std::optional<ctap2::SecretBytes>& token) {
  const auto batches = batches_the_key_takes(connection, params, token.has_value());
  auto found = find_batch_with_credential(connection, params.rp_id, batches);
  if (!found) return found.failure();
  MakeCredentialParams batch = params;
  batch.excluded_credential_ids = batches[found->value_or(0)];
  return ctap2::send_make_credential(connection, batch, token);
}

// The request as it comes, whole list and all; only a key that refuses the list as too long
// is asked again in batches.
Result<MakeCredentialReply> make_credential_on(ctaphid::Connection& connection, const MakeCredentialParams& params) {
  auto token = ctap2::make_credential_token(connection, params);
  if (!token) return token.failure();
  auto reply = ctap2::send_make_credential(connection, params, *token);
  if (reply || !refuses_list_length(reply.failure()) || params.excluded_credential_ids.size() < 2) return reply;
  return make_credential_in_batches(connection, params, *token);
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
