/*
 * Finds the record whose anchor matches, in a list the caller already holds, and passes its id on
 * so that the stored record gets the current time. The caller's copy supplies the id and the
 * fallback answer.
 */
#include "ledger/last_connected.hpp"

#include <algorithm>

#include "app_log/operation_result.hpp"
#include "ledger/anchor_ids.hpp"
#include "ledger/record_stamps.hpp"
#include "ledger/record_store.hpp"

namespace zo::ledger {

std::optional<RegisteredKeyRecord> stamp_last_connected(const DataFolder& data_folder, RegisteredKeyRecord seen) {
  const std::string now = ledger_now();
  auto stored = app_log::log_operation_failure(
      "Update last connected time",
      change_key_record(data_folder, seen.id, [&](RegisteredKeyRecord& record, const LedgerFiles&) {
        // Set on the stored record, not on `seen`, which may be older.
        record.last_connected_at = now;
        return qvd::Result<void>();
      }));
  // Two layers: a failure leaves `stored` empty, while a success may hold none for a deleted
  // record, which must not fall through to `seen`.
  if (stored) return *stored;
  seen.last_connected_at = now;
  return seen;
}

std::optional<RegisteredKeyRecord> touch_last_connected(const DataFolder& data_folder,
                                                        const std::vector<RegisteredKeyRecord>& records,
                                                        std::span<const std::uint8_t> matched) {
  const std::string anchor = anchor_hex(matched);
  const auto owner = std::find_if(records.begin(), records.end(),
                                  [&](const RegisteredKeyRecord& record) { return record.credential_id == anchor; });
  if (owner == records.end()) return std::nullopt;
  return stamp_last_connected(data_folder, *owner);
}

}  // namespace zo::ledger
