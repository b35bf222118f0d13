#pragma once
// Marking that a key was just seen as a record's key: its `lastConnectedAt` becomes now. Nothing
// else of the record changes, so an edit made while the user touched the key survives.

#include <optional>
#include <span>
#include <vector>

#include "ledger/key_record.hpp"
#include "ledger/ledger_paths.hpp"

namespace zo::ledger {

// The record as stored with the new time; none when it was deleted since `seen` was read (it is
// not brought back). A failed store is logged under "Update last connected time" and answers
// `seen` with the new time.
std::optional<RegisteredKeyRecord> stamp_last_connected(const DataFolder& data_folder, RegisteredKeyRecord seen);

// The first record in ledger order (of either kind) whose anchor is `matched`, stamped as above;
// none when no record has that anchor.
std::optional<RegisteredKeyRecord> touch_last_connected(const DataFolder& data_folder,
                                                        const std::vector<RegisteredKeyRecord>& records,
                                                        std::span<const std::uint8_t> matched);

}  // namespace zo::ledger
