#pragma once
// Bringing an opened backup into the ledger's three files without deleting anything: records
// that exist only locally stay, those only in the backup are appended, and for a record on both
// sides the later edit wins (equal edit times take the backup's descriptive fields); template
// fields new to this PC are appended (archived when an active field has the same label, by
// Unicode lower-casing) when a template save would accept them, and left out and named in the
// summary when it would not (a blank or over-long label, a blank id, bad kind settings or
// default, or one active field over the limit); the backup's fingerprint names are laid over
// the local ones.
//
// The whole merge runs under one hold of the ledger lock (ledger_files.hpp), so no other command
// changes a file between its read and its write. Nothing is written until everything is read;
// then ledger_template.json (only when fields were appended), keys.json and fingerprints.json
// are written in that order, each replaced whole through a temporary file, so that a failure
// part-way leaves every file either as it was or wholly new. Such a failure's text ends by
// naming the files already written: " (書き込み済み: ledger_template.json, keys.json)".

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/backup_payload.hpp"
#include "ledger/ledger_paths.hpp"
#include "qvd/json.hpp"
#include "qvd/result.hpp"

namespace zo::ledger {

// A backup template's field the merge did not take, named as the backup names it (each text
// cut and escaped as qvd::quoted_prefix quotes outside text).
struct LeftOutField {
  std::string id;
  std::string label;

  bool operator==(const LeftOutField&) const = default;
};

struct BackupImportSummary {
  std::uint64_t imported_keys = 0;  // the backup's records: the sum of the next three
  std::uint64_t added_keys = 0;
  std::uint64_t updated_keys = 0;
  std::uint64_t kept_newer_keys = 0;
  std::uint64_t imported_fingerprints = 0;  // names under template ids not named here before
  std::vector<LeftOutField> left_out_template_fields;

  bool operator==(const BackupImportSummary&) const = default;
};

// importedKeysCount, addedKeysCount, updatedKeysCount, keptNewerKeysCount,
// importedFingerprintsCount, leftOutTemplateFields (a list of {id, label}).
qvd::Json to_json(const BackupImportSummary& summary);

// The counts, or the first failure: the texts of the three files' loads and writes (keys.json's
// worded "JSON シリアライズ失敗: {}" and "keys.json 書き込み失敗: {}").
qvd::Result<BackupImportSummary> merge_backup_payload(const DataFolder& data_folder, BackupPayload payload);

// Logs the import's outcome under zevrin_ostrel_lib::commands and hands it back: "{} succeeded
// (keys: {} added, {} updated, {} kept newer; fingerprint names: {})" at Info or "{} failed: {}"
// at Warn.
qvd::Result<BackupImportSummary> log_backup_import_result(std::string_view operation,
                                                          qvd::Result<BackupImportSummary> result);

}  // namespace zo::ledger
