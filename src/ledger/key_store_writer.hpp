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
// The records as get_registered_keys answers them and a backup's payload holds them: the compact text that nlohmann's writer
// writes for the array of their to_json values, written without building that array.
qvd::Result<std::string> write_record_list_json(const std::vector<RegisteredKeyRecord>& keys);

}  // namespace zo::ledger
