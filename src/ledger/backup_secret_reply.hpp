#pragma once
// The device service's answers for security-key backups, read as the device client's readers
// read (device/reply_readers.hpp): the value, or the reason it does not fit, which the client
// puts after "応答の読み取りに失敗しました: ". The hmac-secret output goes straight into a
// BackupKey; no other copy of it is made here.

#include <array>
#include <string>

#include "ledger/backup_cipher.hpp"
#include "qvd/json.hpp"
#include "qvd/requests.hpp"
#include "qvd/result.hpp"

namespace zo::ledger {

struct BackupSecret {
  qvd::ByteString credential_id;
  std::array<std::uint8_t, kBackupSaltBytes> salt{};
  BackupKey key;
  std::string product_name;
  std::string aaguid;
};

// deriveHmacSecretForBackup: exactly [credential id (bytes, any length), salt (32 bytes), output
// (32 bytes), product name (text), AAGUID (text)].
qvd::Result<BackupSecret> read_backup_secret(const qvd::Json& reply);

// recoverHmacSecretForRestore: exactly 32 numbers from 0 to 255.
qvd::Result<BackupKey> read_restored_key(const qvd::Json& reply);

}  // namespace zo::ledger
