#pragma once
// The records' part of the backup merge: matching each backup record to a local one by `id` or
// by anchor (`credentialId`), and deciding by the later edit. Kept apart from the files so that
// the rules can be run on lists alone.

#include <cstdint>
#include <vector>

#include "ledger/key_record.hpp"

namespace zo::ledger {

struct RecordMergeCounts {
  std::uint64_t added = 0;
  std::uint64_t updated = 0;
  std::uint64_t kept_newer = 0;
};

// Merges `backup` into `local` in backup order (records appended earlier take part in later
// matches). A backup record matches the first local record with its `id` or its `credentialId`:
//   - none: it is appended (added);
//   - its edit time (`updatedAt`, else `registeredAt`; time_order.hpp) is later: it replaces the
//     local record whole (updated), but keeps the local `id` when another record already has
//     the backup's, so that no two records share an id;
//   - the local edit is later: the local record stays (kept newer);
//   - neither: the local record takes the backup's nickname, colour, memo and tags, and its
//     custom-field values over its own (updated).
// A matched record keeps the later `lastConnectedAt` of the two.
RecordMergeCounts merge_records(std::vector<RegisteredKeyRecord>& local, std::vector<RegisteredKeyRecord> backup);

}  // namespace zo::ledger
