#pragma once
// A backup's payload, the document that is sealed: the ledger's records, the fingerprint names
// and the template. Written compact: `version`, `exportedAt`, `keys` (each record as keys.json
// writes it), `fingerprintNames` (ordered by template id), `ledgerTemplate` (null when it could
// not be read at export). Read by the rules of keys.json and ledger_template.json; `version`,
// `exportedAt`, `keys` and `fingerprintNames` are required, `ledgerTemplate` may be missing or
// null; a repeated known member is refused, other members are skipped; a template id given twice
// keeps its later name.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "device/fingerprint_names.hpp"
#include "ledger/key_record.hpp"
#include "ledger/ledger_template.hpp"
#include "qvd/result.hpp"

namespace zo::ledger {

struct BackupPayload {
  std::uint32_t version = 1;
  std::string exported_at;
  std::vector<RegisteredKeyRecord> keys;
  device::FingerprintNameMap fingerprint_names;
  std::optional<LedgerTemplate> ledger_template;

  bool operator==(const BackupPayload&) const = default;
};

// Fails only with the JSON writer's message (text that is not UTF-8).
qvd::Result<std::string> serialize_backup_payload(const BackupPayload& payload);

// The reader's description with line and column; the callers word it
// "復号データのパースに失敗しました: {}".
// `text` is bounded by the envelope it came in. A payload as the exports write it is read
// quickly (key_store_quick_reader.hpp), anything else strictly.
qvd::Result<BackupPayload> deserialize_backup_payload(std::string_view text);

// The strict reader alone, which decides every text and words every failure.
qvd::Result<BackupPayload> deserialize_backup_payload_strictly(std::string_view text);

}  // namespace zo::ledger
