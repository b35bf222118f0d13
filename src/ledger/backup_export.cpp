/*
 * Gathers the ledger into a payload, writes it as text, encrypts that text and wraps the result in
 * an envelope. The two exports differ in where the key and salt come from, a password with fresh
 * random bytes or the device's reply, and meet again in sealed_file. Each step hands its failure
 * straight back, so a ledger that cannot be read ends the export before a key is derived or
 * requested.
 */
#include "ledger/backup_export.hpp"

#include <fmt/format.h>

#include "app_log/operation_result.hpp"
#include "ledger/backup_cipher.hpp"
#include "ledger/backup_envelope.hpp"
#include "ledger/backup_secret_reply.hpp"
#include "ledger/ledger_files.hpp"
#include "ledger/record_stamps.hpp"
#include "support/base64.hpp"

namespace zo::ledger {
namespace {

// Ties the tag size used by the cipher to the one used in the size limits; if either changes
// alone, the build stops instead of the file bound drifting.
static_assert(kBackupTagBytes == support::kBackupSealBytes, "the backup bound counts the seal's tag");

// A view without a copy: the string must outlive the span and stay unmodified while it is used.
std::span<const std::uint8_t> bytes_of(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// The payload's compact text, ready to seal.
qvd::Result<std::string> payload_text(const DataFolder& data_folder) {
  auto payload = collect_backup_payload(data_folder);
  if (!payload) return payload.failure();
  auto text = serialize_backup_payload(*payload);
  if (!text) return qvd::fail(fmt::format("バックアップデータのシリアライズに失敗しました: {}", text.error()));
  return text;
}

// Seals `text` under `key` and writes the envelope around it, `encryption` holding all but the
// nonce.
qvd::Result<std::string> sealed_file(const BackupKey& key, const std::string& text, BackupEncryptionInfo encryption) {
  auto sealed = encrypt_backup_payload(key, bytes_of(text));
  if (!sealed) return sealed.failure();
  // The nonce comes out of the encryption itself, which is why callers leave it empty and
  // `encryption` is taken by value to be completed here.
  encryption.nonce = support::encode_base64url(sealed->nonce);
  // Format and version are not named, so they keep the struct's defaults, kBackupFormat and 1.
  const BackupEnvelope envelope{.created_at = ledger_now(),
                                .encryption = std::move(encryption),
                                .payload = support::encode_base64url(sealed->sealed)};
  auto file = serialize_backup_envelope(envelope);
  if (!file) return qvd::fail(fmt::format("バックアップファイルの作成に失敗しました: {}", file.error()));
  // A backup that its import would refuse is no backup.
  if (auto fits = support::check_written_size(file->size(), kMaxBackupFileBytes); !fits) {
    return qvd::fail(fmt::format("バックアップファイルの作成に失敗しました: {}", fits.error()));
  }
  return file;
}

qvd::Result<std::string> export_with_password(const DataFolder& data_folder, const qvd::SecretText& password) {
  if (password.empty()) return qvd::fail("暗号化パスワードを入力してください。");
  auto text = payload_text(data_folder);
  if (!text) return text.failure();
  // Fresh for each export. The raw bytes go into the key derivation and their Base64url text into
  // the envelope, since an import can derive the same key only from the same salt.
  auto salt = random_bytes(kBackupSaltBytes);
  if (!salt) return qvd::fail(fmt::format("ソルトの生成に失敗しました: {}", salt.error()));
  auto key = derive_password_key(password.view(), *salt);
  if (!key) return key.failure();
  return sealed_file(*key, *text,
                     BackupEncryptionInfo{.method = std::string(kPasswordMethod),
                                          .salt = support::encode_base64url(*salt)});
}

qvd::Result<std::string> export_with_key(const DataFolder& data_folder, device::DeviceClient& client,
                                         const qvd::OptionalPin& pin) {
  auto text = payload_text(data_folder);
  if (!text) return text.failure();
  auto secret = client.send(qvd::DeriveHmacSecretForBackup{.pin = pin}, qvd::discarding_sink(), read_backup_secret);
  if (!secret) return secret.failure();
  // The key is passed by reference from the same reply whose name and aaguid are moved out; the
  // moves leave it untouched. Salt and credential ID go into the file because the restore has to
  // send both back to the device.
  return sealed_file(secret->key, *text,
                     BackupEncryptionInfo{.method = std::string(kHmacSecretMethod),
                                          .salt = support::encode_base64url(secret->salt),
                                          .credential_id = support::encode_base64url(secret->credential_id),
                                          .product_name = std::move(secret->product_name),
                                          .aaguid = std::move(secret->aaguid)});
}

}  // namespace

qvd::Result<BackupPayload> collect_backup_payload(const DataFolder& data_folder) {
  // Load all three files through this one object, so that they belong to one state of the ledger.
  const LedgerFiles files(data_folder);
  auto keys = files.load_key_store();
  if (!keys) return keys.failure();
  BackupPayload payload{.keys = std::move(*keys)};
  // Only the records are essential. When the names or the template fail to load, the failure is
  // logged and the payload keeps its empty default, so the export goes on without them.
  if (auto names = app_log::log_operation_failure("Load fingerprint names", files.load_fingerprint_names())) {
    payload.fingerprint_names = std::move(*names);
  }
  if (auto ledger_template = app_log::log_operation_failure("Load ledger template", files.load_ledger_template())) {
    payload.ledger_template = std::move(*ledger_template);
  }
  payload.exported_at = ledger_now();
  return payload;
}

qvd::Result<std::string> export_backup_password(const DataFolder& data_folder, const qvd::SecretText& password) {
  return app_log::log_operation_result("Export backup (password)", export_with_password(data_folder, password));
}

qvd::Result<std::string> export_backup_hmac(const DataFolder& data_folder, device::DeviceClient& client,
                                            const qvd::OptionalPin& pin) {
  return app_log::log_operation_result("Export backup (security key)", export_with_key(data_folder, client, pin));
}

}  // namespace zo::ledger
