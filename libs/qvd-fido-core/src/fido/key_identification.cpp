/*
 * Finds which of the caller's known credentials the connected key holds. The CTAP2 path requests
 * an assertion for the ledger's relying party and reads the credential id from it; a list too long
 * for one request is first narrowed to one batch, so the user touches the key for a single
 * request. The U2F path looks for a recognised key handle and then either asks for a touch with it
 * or stops there.
 */
#include "fido/key_identification.hpp"

#include <string>

#include "ctap2/get_assertion.hpp"
#include "ctap2/status.hpp"
#include "fido/challenge.hpp"
#include "fido/credential_batches.hpp"
#include "fido/identification_failures.hpp"
#include "fido/pin_failures.hpp"
#include "fido/relying_parties.hpp"
#include "fido/sessions.hpp"
#include "fido/u2f_anchor_session.hpp"
#include "u2f/authentication.hpp"

namespace qvd::fido {
namespace {

constexpr std::string_view kNoKnownKeys = "登録済みキーのリストが空です。";
constexpr std::string_view kNoAssertion = "照合結果が空です。";

// The part of the ids that goes into the request the user touches the key for: all of them
// when they fit in one request, else the batch the key's probes find.
Result<CredentialIds> allow_list_to_touch_for(ctap2::Device& device, const ctap2::AssertionRequest& request,
                                              bool authenticated) {
  const ctap2::AuthenticatorInfo* info = device.known_info();
  // Without the key's info there are no limits to split by, so the list goes out whole.
  if (!info) return request.allow_list;
  // Only the length of this parameter matters: it makes the measured request as long as one that
  // carries a PIN, and it is not sent.
  const std::optional<ctap2::PinUvAuth> auth =
      authenticated ? std::optional(ctap2::PinUvAuth{.param = std::vector<std::uint8_t>(32)}) : std::nullopt;
  // Each candidate list is measured by encoding the whole request around it, because the other
  // fields take up room too.
  const auto batches = credential_batches(request.allow_list, list_limits(*info), [&](const CredentialIds& ids) {
    ctap2::AssertionRequest sized = request;
    sized.allow_list = ids;
    return ctap2::get_assertion_request(sized, std::nullopt, auth).size();
  });
  if (batches.size() < 2) return request.allow_list;
  auto found = find_batch_with_credential(device.connection(), request.rp_id, batches);
  if (!found) return found.failure();
  // What the whole list would have got from a key that holds none of them.
  if (!*found) return ctap2::ctap_client_status_failure(ctap2::kErrNoCredentials);
  // One star unwraps the result, the other the optional index: an index of 1 picks the second
  // batch.
  return batches[**found];
}

Result<std::vector<ctap2::Assertion>> assertions_over(ctap2::Device& device, ctap2::AssertionRequest& request,
                                                      const OptionalPin& pin) {
  // An empty PIN counts as none, both for the size estimate and for the assertion.
  const bool pin_given = pin && !pin->empty();
  auto allow_list = allow_list_to_touch_for(device, request, pin_given);
  if (!allow_list) return allow_list.failure();
  // Written back into the caller's request because identify_key later checks how many ids were
  // really sent.
  request.allow_list = std::move(*allow_list);
  return ctap2::get_assertion(device, request, pin_given ? std::optional(pin->view()) : std::nullopt);
}

}  // namespace

Result<ByteString> identify_key(DeviceService& service, const IdentifyKey& request) {
  // Without an allow list, a getAssertion would cover any discoverable credential of the relying
  // party, so an empty list is refused before the key is opened.
  if (request.credential_ids.empty()) return fail(std::string(kNoKnownKeys));
  auto session = open_fido_session(service, ctap2::ClientSettings{});
  if (!session) return session.failure();
  if (request.pin) {
    if (auto guard = check_forced_pin_change(request.pin->view(), session->force_pin_change_pending); !guard) {
      return guard.failure();
    }
  }
  auto challenge = fresh_challenge();
  if (!challenge) return challenge.failure();
  const auto client_data_hash = ctap2::sha256(*challenge);
  if (!client_data_hash) return client_data_hash.failure();
  ctap2::AssertionRequest assertion_request{.rp_id = std::string(kLedgerAnchorRelyingParty.id),
                                            .client_data_hash = *client_data_hash,
                                            .allow_list = request.credential_ids};
  auto assertions = assertions_over(session->device, assertion_request, request.pin);
  // Every answer in these rules is a Text or a LeadIn, so the failure is taken without testing the
  // kind.
  if (!assertions) return resolve_failure(assertions.failure(), kIdentificationRules).failure;
  if (assertions->empty()) return fail(std::string(kNoAssertion));
  const ctap2::Assertion& first = assertions->front();
  if (first.credential_id) return *first.credential_id;
  // Keys may leave the credential out when the allow list held one id: that id is the key's.
  if (assertion_request.allow_list.size() == 1) return assertion_request.allow_list.front();
  // Several ids were sent and the key named none, so the match is unknown: the empty id says so
  // without being a failure.
  return ByteString{};
}

Result<std::optional<ByteString>> identify_key_u2f(DeviceService& service, const std::vector<ByteString>& key_handles) {
  auto session = open_u2f_anchor_session(service);
  if (!session) return session.failure();
  auto recognised = first_recognised_key_handle(*session, key_handles);
  // A failure and an empty answer both go back unchanged; only a recognised handle leads to a
  // touch.
  if (!recognised || !*recognised) return recognised;
  auto touched = u2f::u2f_authenticate_with_touch(session->raw.connection, session->application, **recognised);
  if (!touched) return touched.failure();
  // A touch step that yields nothing gives the same empty answer as a key that recognises no
  // handle.
  if (!*touched) return std::optional<ByteString>();
  return recognised;
}

// Leaves out the touch step of identify_key_u2f, so a returned handle shows that the key
// recognised it, not that a user was present.
Result<std::optional<ByteString>> identify_key_u2f_silent(DeviceService& service,
                                                          const std::vector<ByteString>& key_handles) {
  auto session = open_u2f_anchor_session(service);
  if (!session) return session.failure();
  return first_recognised_key_handle(*session, key_handles);
}

}  // namespace qvd::fido
