/*
 * Reads backup files, either to describe one or to decrypt it and merge it into the ledger. Both
 * imports run the same path: read the envelope, check the method, decode the members, obtain the
 * key, then open and merge. They differ in how the key is obtained, by derivation from a password
 * or from the device, and in the members they check for it. Every check returns at once, so the
 * order of the calls decides which fault the user is told about.
 */
#include "ledger/backup_import.hpp"

#include <openssl/crypto.h>

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "app_log/operation_result.hpp"
#include "ledger/backup_cipher.hpp"
#include "ledger/backup_envelope.hpp"
#include "ledger/backup_secret_reply.hpp"
#include "support/base64.hpp"

namespace zo::ledger {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Inspection and both imports read through here, so a malformed file gets the same wording in
// each.
qvd::Result<BackupEnvelope> read_envelope(std::string_view content) {
  auto envelope = deserialize_backup_envelope(content);
  if (!envelope) return qvd::fail(fmt::format("無効なバックアップファイル形式です: {}", envelope.error()));
  return envelope;
}

// A byte member's bytes, or `lead_in` and the decoder's description.
qvd::Result<Bytes> decode_member(std::string_view text, std::string_view lead_in) {
  auto decoded = support::decode_base64_checked<Bytes>(text, support::Base64Alphabet::url);
  if (const auto* fault = std::get_if<support::Base64Fault>(&decoded)) {
    return qvd::fail(fmt::format("{}{}", lead_in, support::describe_base64_fault(*fault)));
  }
  return std::get<Bytes>(std::move(decoded));
}

qvd::Result<BackupNonce> decode_nonce(std::string_view text) {
  auto bytes = decode_member(text, "無効な Nonce です: ");
  if (!bytes) return bytes.failure();
  // The copy below checks no bounds, so the length must be exact before it runs. Twelve bytes are
  // 96 bits, which is 16 Base64url characters; a longer text would otherwise write past the array.
  if (bytes->size() != kBackupNonceBytes) return qvd::fail("Nonce の長さが不正です (12バイト必要)。");
  BackupNonce nonce{};
  std::ranges::copy(*bytes, nonce.begin());
  return nonce;
}

// What both imports decode after their own members: the nonce and the sealed payload.
struct SealedMembers {
  BackupNonce nonce{};
  Bytes payload;
};

// The nonce is decoded before the payload, so when both are damaged the nonce is the one reported.
qvd::Result<SealedMembers> decode_sealed(const BackupEnvelope& envelope) {
  auto nonce = decode_nonce(envelope.encryption.nonce);
  if (!nonce) return nonce.failure();
  auto payload = decode_member(envelope.payload, "無効な暗号化ペイロードです: ");
  if (!payload) return payload.failure();
  return SealedMembers{*nonce, std::move(*payload)};
}

// Opens, reads and merges; the plaintext is wiped once read, whatever the outcome.
qvd::Result<BackupImportSummary> open_and_merge(const DataFolder& data_folder, const BackupKey& key,
                                                const SealedMembers& sealed) {
  auto plaintext = decrypt_backup_payload(key, sealed.nonce, sealed.payload);
  if (!plaintext) return plaintext.failure();
  auto payload = deserialize_backup_payload(*plaintext);
  // Runs before the parse result is looked at, so that a failed parse wipes the plaintext too.
  // OPENSSL_cleanse is used because a compiler may drop a plain memset on memory that is not read
  // again. Nothing after this line may rely on the plaintext's contents.
  OPENSSL_cleanse(plaintext->data(), plaintext->size());
  if (!payload) return qvd::fail(fmt::format("復号データのパースに失敗しました: {}", payload.error()));
  return merge_backup_payload(data_folder, std::move(*payload));
}

qvd::Result<BackupImportSummary> import_with_password(const DataFolder& data_folder, std::string_view content,
                                                      const qvd::SecretText& password) {
  auto envelope = read_envelope(content);
  if (!envelope) return envelope.failure();
  if (envelope->encryption.method != kPasswordMethod) {
    return qvd::fail("このファイルはパスワード暗号化されたバックアップではありません。");
  }
  auto salt = decode_member(envelope->encryption.salt, "無効なソルトです: ");
  if (!salt) return salt.failure();
  auto sealed = decode_sealed(*envelope);
  if (!sealed) return sealed.failure();
  // PBKDF2 is slow by design, so it waits until every member has decoded; a damaged file fails
  // without that cost.
  auto key = derive_password_key(password.view(), *salt);
  if (!key) return key.failure();
  return open_and_merge(data_folder, *key, *sealed);
}

// The security-key import's checks of its own members: the credential and the salt.
qvd::Result<qvd::RecoverHmacSecretForRestore> restore_request(const BackupEncryptionInfo& encryption,
                                                              const qvd::OptionalPin& pin) {
  if (encryption.method != kHmacSecretMethod) {
    return qvd::fail("このファイルはセキュリティキー暗号化されたバックアップではありません。");
  }
  // The envelope reader accepts a file without this member, because password backups carry none,
  // so its presence has to be enforced here.
  if (!encryption.credential_id) return qvd::fail("バックアップに Credential ID が含まれていません。");
  auto credential_id = decode_member(*encryption.credential_id, "無効な Credential ID です: ");
  if (!credential_id) return credential_id.failure();
  auto salt = decode_member(encryption.salt, "無効なソルトです: ");
  if (!salt) return salt.failure();
  // The request holds the salt in a fixed-size field and the copy below checks no bounds. The
  // password import has no such limit, since its salt goes to the derivation at whatever length it
  // has.
  if (salt->size() != kBackupSaltBytes) return qvd::fail("ソルトの長さが不正です (32バイト必要)。");
  qvd::RecoverHmacSecretForRestore request{.credential_id = std::move(*credential_id), .pin = pin};
  std::ranges::copy(*salt, request.salt.begin());
  return request;
}

qvd::Result<BackupImportSummary> import_with_key(const DataFolder& data_folder, device::DeviceClient& client,
                                                 std::string_view content, const qvd::OptionalPin& pin) {
  auto envelope = read_envelope(content);
  if (!envelope) return envelope.failure();
  auto request = restore_request(envelope->encryption, pin);
  if (!request) return request.failure();
  // Comes before the device is asked, so that a damaged nonce or payload never costs the user a
  // touch. It follows restore_request, so credential and salt faults are reported ahead of these.
  auto sealed = decode_sealed(*envelope);
  if (!sealed) return sealed.failure();
  auto key = client.send(std::move(*request), qvd::discarding_sink(), read_restored_key);
  if (!key) return key.failure();
  return open_and_merge(data_folder, *key, *sealed);
}

// Reads only the envelope and decodes no Base64 member, so a file whose salt or payload is damaged
// can still be described here and then fail on import.
qvd::Result<qvd::Json> inspect(std::string_view content) {
  auto envelope = read_envelope(content);
  if (!envelope) return envelope.failure();
  if (envelope->format != kBackupFormat) return qvd::fail("対応していないバックアップ形式です。");
  return backup_file_info(*envelope);
}

}  // namespace

qvd::Result<qvd::Json> inspect_backup_file(std::string_view content) {
  return app_log::log_operation_failure("Inspect backup file", inspect(content));
}

qvd::Result<BackupImportSummary> import_backup_password(const DataFolder& data_folder, std::string_view content,
                                                        const qvd::SecretText& password) {
  // Uses the import's own logger instead of the general one, so that a success is logged with its
  // merge counts.
  return log_backup_import_result("Import backup (password)", import_with_password(data_folder, content, password));
}

qvd::Result<BackupImportSummary> import_backup_hmac(const DataFolder& data_folder, device::DeviceClient& client,
                                                    std::string_view content, const qvd::OptionalPin& pin) {
  return log_backup_import_result("Import backup (security key)",
                                  import_with_key(data_folder, client, content, pin));
}

}  // namespace zo::ledger
