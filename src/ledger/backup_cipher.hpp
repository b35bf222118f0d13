#pragma once
// The encryption of a backup's payload: AES-256-GCM under a 32-byte key with a fresh 12-byte
// nonce for every export, empty associated data and the whole 16-byte tag appended to the
// ciphertext. The key comes from a password (PBKDF2-HMAC-SHA-256, 100,000 iterations, fixed
// because the file does not carry the count) or from a security key's hmac-secret output.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qvd/result.hpp"

namespace zo::ledger {

inline constexpr std::size_t kBackupKeyBytes = 32;
inline constexpr std::size_t kBackupNonceBytes = 12;
inline constexpr std::size_t kBackupTagBytes = 16;
inline constexpr std::size_t kBackupSaltBytes = 32;
inline constexpr int kPasswordKeyIterations = 100'000;

// "復号に失敗しました。パスワードまたはセキュリティキーが一致しません。": the one text of every
// payload that does not open, whether the key, the nonce or the bytes are wrong.
extern const std::string_view kBackupOpeningFailed;

// An AES key, wiped when it goes.
class BackupKey {
 public:
  BackupKey() = default;
  explicit BackupKey(std::span<const std::uint8_t, kBackupKeyBytes> bytes);
  BackupKey(const BackupKey&) = delete;
  BackupKey& operator=(const BackupKey&) = delete;
  BackupKey(BackupKey&& other) noexcept;
  BackupKey& operator=(BackupKey&& other) noexcept;
  ~BackupKey();

  std::span<const std::uint8_t, kBackupKeyBytes> bytes() const { return bytes_; }
  std::span<std::uint8_t, kBackupKeyBytes> bytes() { return bytes_; }

 private:
  std::array<std::uint8_t, kBackupKeyBytes> bytes_{};
};

using BackupNonce = std::array<std::uint8_t, kBackupNonceBytes>;

struct SealedPayload {
  BackupNonce nonce{};
  std::vector<std::uint8_t> sealed;  // the ciphertext, then the tag
};

// The key of `password`'s UTF-8 bytes exactly as given and `salt` (any length).
qvd::Result<BackupKey> derive_password_key(std::string_view password, std::span<const std::uint8_t> salt);

// `size` bytes from the system's random source, or nothing.
qvd::Result<std::vector<std::uint8_t>> random_bytes(std::size_t size);

// Draws the nonce and seals `plaintext` into a new buffer. Fails with
// "乱数生成に失敗しました: {}", "暗号鍵の初期化に失敗しました: {}" or "暗号化に失敗しました: {}",
// the placeholder being "Unspecified".
qvd::Result<SealedPayload> encrypt_backup_payload(const BackupKey& key, std::span<const std::uint8_t> plaintext);

// The plaintext, or "暗号鍵の初期化に失敗しました: Unspecified" or kBackupOpeningFailed (sealed
// bytes shorter than the tag, or a tag that does not match; the bytes decrypted so far are
// wiped before the failure is answered).
qvd::Result<std::string> decrypt_backup_payload(const BackupKey& key, const BackupNonce& nonce,
                                                std::span<const std::uint8_t> sealed);

}  // namespace zo::ledger
