#pragma once
// Making a backup file of the ledger: the payload is collected from the three files (under one
// hold of the ledger lock, so that it is one state of them), written compact, sealed, and put
// into the envelope, whose text is the answer; the page saves it with save_backup_file.

#include <string>

#include "device/client.hpp"
#include "ledger/backup_payload.hpp"
#include "ledger/ledger_paths.hpp"
#include "qvd/requests.hpp"
#include "qvd/result.hpp"
#include "qvd/secret.hpp"

namespace zo::ledger {

// The records (a failure is the load's text), the fingerprint names (an empty map when they
// cannot be read) and the template (none when it cannot be read); the two reads that may fail
// log "{} failed: {}" at warn. exportedAt is now.
qvd::Result<BackupPayload> collect_backup_payload(const DataFolder& data_folder);

// The backup sealed with PBKDF2 of `password` (an empty one is refused with
// "暗号化パスワードを入力してください。"), logged as "Export backup (password)".
qvd::Result<std::string> export_backup_password(const DataFolder& data_folder, const qvd::SecretText& password);

// The backup sealed with the hmac-secret output of a backup credential made on the selected key
// (deriveHmacSecretForBackup, which needs touches); the key is asked only once the payload is
// ready, so a broken ledger never reaches it. Logged as "Export backup (security key)".
qvd::Result<std::string> export_backup_hmac(const DataFolder& data_folder, device::DeviceClient& client,
                                            const qvd::OptionalPin& pin);

}  // namespace zo::ledger
