#pragma once
// Storing one record, and changing one record found by its id: each a read of keys.json, the
// change and a write, under one hold of the ledger lock. A command that talked to a key for
// minutes stores through these afterwards, so that what other commands wrote meanwhile survives
// and a record deleted meanwhile is not brought back.

#include <functional>
#include <optional>
#include <string_view>

#include "ledger/key_record.hpp"
#include "ledger/ledger_files.hpp"
#include "qvd/result.hpp"

namespace zo::ledger {

// Replaces the first record with the same id or, when no record has that id, the first with the
// same anchor (credentialId); appends the record when neither is there. Two records that share
// an anchor after a merge therefore never overwrite each other. Answers the record as given, or
// the load's or the save's text.
qvd::Result<RegisteredKeyRecord> upsert_key_record(const DataFolder& data_folder, const RegisteredKeyRecord& record);

// Applies `change` to the first record with the id `id` and writes the ledger: the changed
// record; none, with nothing written, when no record has the id; or the first failure of the
// load, the change (`files` lets it read the template under the same hold) or the save.
using RecordChange = std::function<qvd::Result<void>(RegisteredKeyRecord& record, const LedgerFiles& files)>;
qvd::Result<std::optional<RegisteredKeyRecord>> change_key_record(const DataFolder& data_folder, std::string_view id,
                                                                  const RecordChange& change);

// Removes every record with the id `id`, the others keeping their order: true when one was
// removed; false, with nothing written, when none has the id.
qvd::Result<bool> remove_key_records(const DataFolder& data_folder, std::string_view id);

}  // namespace zo::ledger
