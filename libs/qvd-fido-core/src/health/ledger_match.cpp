#include "health/ledger_match.hpp"

#include <algorithm>

#include "ctap2/get_assertion.hpp"
#include "ctap2/status.hpp"
#include "fido/challenge.hpp"
#include "fido/credential_batches.hpp"
#include "fido/hex_text.hpp"
#include "fido/relying_parties.hpp"
#include "fido/sessions.hpp"
#include "qvd/aaguid.hpp"

namespace qvd::health {
namespace {

using fido::CredentialIds;

bool is_candidate(const HealthCheckLedgerEntry& entry) { return entry.protocol != "u2f"; }

// A silent getAssertion over `ids`; the credential of its first assertion. A key may leave the
// credential out when the list held one id: that id is then the one.
Result<std::optional<ByteString>> silent_probe(ctaphid::Connection& connection, const CredentialIds& ids) {
  auto client_data = fido::two_fresh_uuids();
  if (!client_data) return client_data.failure();
  const auto client_data_hash = ctap2::sha256(*client_data);
  if (!client_data_hash) return client_data_hash.failure();
  const ctap2::AssertionRequest probe{.rp_id = std::string(fido::kLedgerAnchorRelyingParty.id),
                                      .client_data_hash = *client_data_hash,
                                      .allow_list = ids,
                                      .user_presence = false};
  auto assertions = ctap2::get_assertion(connection, probe);
  if (!assertions || assertions->empty()) return std::optional<ByteString>();
  const ctap2::Assertion& first = assertions->front();
  if (first.credential_id) return first.credential_id;
  if (ids.size() == 1) return std::optional(ids.front());
  return std::optional<ByteString>();
}

// The list the key is asked about: all ids when the key takes them in one request, else the
// batch its probes find holding one of its credentials (none when no batch does).
Result<std::optional<CredentialIds>> list_to_probe(fido::FidoSession& session, const CredentialIds& ids) {
  const ctap2::AuthenticatorInfo* info = session.device.known_info();
  if (!info) return std::optional(ids);
  const ctap2::AssertionRequest sized_request{.rp_id = std::string(fido::kLedgerAnchorRelyingParty.id),
                                              .user_presence = false};
  const auto batches = fido::credential_batches(ids, fido::list_limits(*info), [&](const CredentialIds& batch) {
    ctap2::AssertionRequest sized = sized_request;
    sized.allow_list = batch;
    return ctap2::get_assertion_request(sized, std::nullopt, std::nullopt).size();
  });
  if (batches.size() < 2) return std::optional(ids);
  auto found = fido::find_batch_with_credential(session.device.connection(), sized_request.rp_id, batches);
  if (!found) return found.failure();
  if (!*found) return std::optional<CredentialIds>();
  return std::optional(batches[**found]);
}

// The anchor the key recognises among `ids`, none when it recognises none or cannot be asked.
std::optional<ByteString> recognised_anchor(DeviceService& service, const fido::ExpectedKey& key,
                                            const CredentialIds& ids) {
  auto session = fido::open_fido_session(service, ctap2::ClientSettings{}, key);
  if (!session) return std::nullopt;
  auto list = list_to_probe(*session, ids);
  if (!list || !*list) return std::nullopt;
  auto recognised = silent_probe(session->device.connection(), **list);
  return recognised ? *recognised : std::nullopt;
}

LedgerMatch same_model_or_not_registered(const std::vector<const HealthCheckLedgerEntry*>& candidates,
                                         std::string_view key_aaguid) {
  const auto key_model = strip_aaguid_dashes(key_aaguid);
  if (!key_model) return LedgerNotRegistered{};
  const auto count = std::count_if(candidates.begin(), candidates.end(), [&](const HealthCheckLedgerEntry* entry) {
    return strip_aaguid_dashes(entry->aaguid) == key_model;
  });
  if (count == 0) return LedgerNotRegistered{};
  return LedgerSameModel{static_cast<std::uint32_t>(count)};
}

}  // namespace

LedgerMatch match_health_ledger(DeviceService& service, const fido::ExpectedKey& key,
                                const std::vector<HealthCheckLedgerEntry>& ledger,
                                const std::optional<std::string>& registered_record_id, std::string_view key_aaguid) {
  if (ledger.empty()) return LedgerEmpty{};
  if (registered_record_id) {
    const auto known = std::find_if(ledger.begin(), ledger.end(),
                                    [&](const HealthCheckLedgerEntry& entry) { return entry.id == *registered_record_id; });
    if (known != ledger.end()) return LedgerRegistered{known->id, known->nickname};
  }
  std::vector<const HealthCheckLedgerEntry*> candidates;
  CredentialIds ids;
  for (const HealthCheckLedgerEntry& entry : ledger) {
    if (!is_candidate(entry)) continue;
    candidates.push_back(&entry);
    if (auto id = fido::from_hex(entry.credential_id); id && !id->empty()) ids.push_back(std::move(*id));
  }
  if (candidates.empty()) return LedgerNotRegistered{};
  if (!ids.empty()) {
    if (const auto recognised = recognised_anchor(service, key, ids)) {
      const std::string recognised_hex = fido::to_hex(*recognised);
      for (const HealthCheckLedgerEntry* entry : candidates) {
        if (fido::same_hex(entry->credential_id, recognised_hex)) {
          return LedgerRegistered{entry->id, entry->nickname};
        }
      }
    }
  }
  return same_model_or_not_registered(candidates, key_aaguid);
}

}  // namespace qvd::health
