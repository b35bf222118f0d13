#pragma once
// A backup file's envelope: the JSON document that tells, without any secret, what the file is
// and how its key is obtained, around the sealed payload. Byte members (`salt`, `nonce`,
// `credentialId`, `payload`) stay Base64url text here: each reader decodes them at its own step,
// so a fault is reported where the reader's order puts it.
//
// Written pretty (json_writer.hpp), members in the order below, the optional members of
// `encryption` left out when absent. Read strictly: the file is refused larger than
// kMaxBackupFileBytes before it is parsed, nested deeper than kMaxBackupDepth, with a BOM, with
// a member given twice, or with a required member missing or of the wrong type (`version` an
// integer from 0 to 4294967295); members of other names are skipped; null in an optional member
// is absent.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "qvd/json.hpp"
#include "qvd/result.hpp"
#include "support/file_size_limits.hpp"

namespace zo::ledger {

// Refused before anything is read, in the back end as in the page (which learns the bound from
// frontend/src/api/limits.json, written from ledger/page_limits.hpp). It fits the largest ledger
// the program accepts.
using support::kMaxBackupFileBytes;
inline constexpr std::size_t kMaxBackupDepth = 64;

inline constexpr std::string_view kBackupFormat = "zevrin-key-backup";
inline constexpr std::string_view kPasswordMethod = "password";
inline constexpr std::string_view kHmacSecretMethod = "hmac-secret";

struct BackupEncryptionInfo {
  std::string method;
  std::string salt;
  std::string nonce;
  std::optional<std::string> credential_id;
  std::optional<std::string> product_name;
  std::optional<std::string> aaguid;  // 32 lower-case hexadecimal digits

  bool operator==(const BackupEncryptionInfo&) const = default;
};

struct BackupEnvelope {
  std::string format{kBackupFormat};
  std::uint32_t version = 1;
  std::string created_at;
  BackupEncryptionInfo encryption;
  std::string payload;

  bool operator==(const BackupEnvelope&) const = default;
};

// The reader's description with its line and column (or the size refusal); the callers word it
// "無効なバックアップファイル形式です: {}".
// An envelope as the exports write it is read quickly (key_store_quick_reader.hpp), anything
// else strictly.
qvd::Result<BackupEnvelope> deserialize_backup_envelope(std::string_view text);

// The strict reader alone, which decides every text and words every failure.
qvd::Result<BackupEnvelope> deserialize_backup_envelope_strictly(std::string_view text);

// The file's text; fails only with the JSON writer's message (text that is not UTF-8).
qvd::Result<std::string> serialize_backup_envelope(const BackupEnvelope& envelope);

// BackupFileInfo, as the inspection answers it: format, version, createdAt and
// encryptionMethod as stored, productName and aaguid or null, hasCredentialId.
qvd::Json backup_file_info(const BackupEnvelope& envelope);

}  // namespace zo::ledger
