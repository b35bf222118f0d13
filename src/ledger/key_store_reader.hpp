#pragma once
// Reading keys.json (and the records a backup carries) strictly:
//   - `version` is required, a JSON integer from 0 to 4294967295 written without point or
//     exponent; it is read and dropped;
//   - a record's `id`, `credentialId`, `rpId`, `nickname`, `colorTag`, `memo`, `tags`,
//     `productName`, `aaguid`, `registeredAt` and `lastConnectedAt` are required; `protocol`
//     may be missing ("ctap2"), `updatedAt` missing or null (none), `customFields` missing
//     (empty); null is refused everywhere else;
//   - a known member given twice fails, members of other names are skipped;
//   - `customFields` takes any JSON values, an id given twice keeping its later value.
// Every failure is the reader's description with its line and column, for example
//   "missing field `nickname` at line 12 column 5".

#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "ledger/key_record.hpp"
#include "qvd/result.hpp"
#include "support/strict_json.hpp"

namespace zo::ledger {

using LedgerDocument = strict_json::Document<nlohmann::json>;

// The whole text of keys.json. The text is bounded by the caller; its nesting here. A ledger as
// the program writes it is read quickly (key_store_quick_reader.hpp), anything else strictly.
qvd::Result<KeyStoreFile> read_key_store_json(std::string_view text);

// The strict reader alone, which decides every text and words every failure.
qvd::Result<KeyStoreFile> read_key_store_json_strictly(std::string_view text);

// The records of the array at `at` in `doc`.
qvd::Result<std::vector<RegisteredKeyRecord>> deserialize_key_records(const LedgerDocument& doc,
                                                                      const nlohmann::json& array,
                                                                      const strict_json::Pointer& at);

}  // namespace zo::ledger
