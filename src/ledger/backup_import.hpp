#pragma once
// Reading backup files: the inspection, which needs no secret, and the two imports, which check
// in a fixed order everything that can be checked before the key is derived or asked, open the
// payload and merge it (backup_merge.hpp). A failure before the merge writes nothing; a wrong
// password or a changed file leaves every file as it was, and the bytes a failed opening
// decrypted are wiped.
//
// The imports' checks, each failing with its own text:
//   password:     envelope, method "password", salt decodes (any length), nonce decodes and is
//                 12 bytes, payload decodes, PBKDF2, opening, payload parses, merge;
//   security key: envelope, method "hmac-secret", credentialId present and decodes, salt
//                 decodes and is 32 bytes, nonce decodes and is 12 bytes, payload decodes,
//                 recoverHmacSecretForRestore, opening, payload parses, merge.

#include <string_view>

#include "device/client.hpp"
#include "ledger/backup_merge.hpp"
#include "ledger/ledger_paths.hpp"
#include "qvd/json.hpp"
#include "qvd/requests.hpp"
#include "qvd/result.hpp"
#include "qvd/secret.hpp"

namespace zo::ledger {

// BackupFileInfo; fails with "無効なバックアップファイル形式です: {}" or
// "対応していないバックアップ形式です。", logged as "Inspect backup file" (failures only).
qvd::Result<qvd::Json> inspect_backup_file(std::string_view content);

// Logged through log_backup_import_result as "Import backup (password)".
qvd::Result<BackupImportSummary> import_backup_password(const DataFolder& data_folder, std::string_view content,
                                                        const qvd::SecretText& password);

// Logged through log_backup_import_result as "Import backup (security key)". The key is asked
// (one touch) only once the file has passed every check that needs no key.
qvd::Result<BackupImportSummary> import_backup_hmac(const DataFolder& data_folder, device::DeviceClient& client,
                                                    std::string_view content, const qvd::OptionalPin& pin);

}  // namespace zo::ledger
