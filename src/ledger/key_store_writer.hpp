#pragma once
// Writing the ledger's records: keys.json, and the record as the ledger's commands answer it.
// A record's members come in the order of RegisteredKeyRecord; `updatedAt` is left out when the
// record has none (never written as null) and `customFields` when it is empty; `tags` is always
// written. keys.json is the pretty layout of json_writer.hpp: `version`, then `keys`.

#include <string>
#include <vector>

#include "ledger/key_record.hpp"
#include "qvd/json.hpp"
#include "qvd/result.hpp"

namespace zo::ledger {

qvd::Json to_json(const RegisteredKeyRecord& record);

// keys.json's text. Fails only with the writer's own message (json_writer.hpp).
qvd::Result<std::string> write_key_store_json(const KeyStoreFile& file);
// The same for the records under version 1, as every save writes them, without a copy of them.
qvd::Result<std::string> write_key_store_json(const std::vector<RegisteredKeyRecord>& keys);

// The records as a compact JSON array appended to `out` (a backup's payload), each as to_json
// gives it. Fails like write_key_store_json; `out` then holds part of the array.
qvd::Result<void> append_key_records_compact(std::string& out, const std::vector<RegisteredKeyRecord>& keys);

}  // namespace zo::ledger
