/*
 * Finds the ledger record that belongs to a connected key. recognised_anchor sends the identify
 * request that fits the key's protocol, and find_record_by_identify narrows the records to that
 * protocol, asks the key unless exactly one is left, and matches the answer by its hex text.
 */
#include "ledger/record_identification.hpp"

#include <algorithm>

#include "device/readers/anchors.hpp"
#include "ledger/anchor_ids.hpp"
#include "ledger/anchor_registration.hpp"
#include "qvd/service.hpp"

namespace zo::ledger {

std::optional<qvd::ByteString> recognised_anchor(device::DeviceClient& client, std::vector<qvd::ByteString> known,
                                                 bool u2f, const qvd::OptionalPin& pin, U2fAsking u2f_asking) {
  if (u2f) {
    auto handle = u2f_asking == U2fAsking::silently
                      ? client.send(qvd::IdentifyKeyU2fSilent{.key_handles = std::move(known)}, qvd::discarding_sink(),
                                    device::readers::optional_byte_string)
                      : client.send(qvd::IdentifyKeyU2f{.key_handles = std::move(known)}, qvd::discarding_sink(),
                                    device::readers::optional_byte_string);
    // The U2F reader yields an optional inside the result, so a failed request and an unrecognised
    // list both end as none.
    return handle ? *handle : std::nullopt;
  }
  auto id =
      client.send(qvd::IdentifyKey{.credential_ids = std::move(known), .pin = pin_given(pin) ? pin : std::nullopt},
                  qvd::discarding_sink(), device::readers::byte_string);
  return id ? std::optional(*id) : std::nullopt;
}

std::optional<RegisteredKeyRecord> find_record_by_identify(device::DeviceClient& client,
                                                           const std::vector<RegisteredKeyRecord>& records,
                                                           const std::vector<qvd::ByteString>& known, bool u2f,
                                                           const qvd::OptionalPin& pin) {
  // Pointers into records, which stays unchanged during the call; the record found is returned as
  // a copy.
  std::vector<const RegisteredKeyRecord*> candidates;
  for (const RegisteredKeyRecord& record : records) {
    if (is_u2f_protocol(record.protocol) == u2f) candidates.push_back(&record);
  }
  // A single candidate is returned without comparing its credential_id with known. With no
  // candidates the key is still asked, but no answer can match.
  if (candidates.size() == 1) return *candidates.front();
  const auto anchor = recognised_anchor(client, known, u2f, pin, U2fAsking::silently);
  // The FIDO2 branch passes on whatever byte string it gets, so an empty one is ruled out here.
  if (!anchor || anchor->empty()) return std::nullopt;
  const std::string hex = anchor_hex(*anchor);
  const auto owner = std::find_if(candidates.begin(), candidates.end(),
                                  [&](const RegisteredKeyRecord* record) { return record->credential_id == hex; });
  if (owner == candidates.end()) return std::nullopt;
  return **owner;
}

}  // namespace zo::ledger
