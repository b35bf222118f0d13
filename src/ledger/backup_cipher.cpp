/*
 * Derives, holds and uses the AES key that protects a backup. Both directions set up an OpenSSL
 * context with gcm_context, push the data through run_cipher and finish with the GCM tag, which
 * sealing appends and opening splits off again. The nonce travels beside the sealed bytes and must
 * be handed back unchanged to open them. Keys live in BackupKey, which can be moved but not copied
 * and clears its bytes on the way out.
 */
#include "ledger/backup_cipher.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <climits>
#include <memory>

#include <fmt/format.h>

namespace zo::ledger {
namespace {

// What the texts say of a failure inside the cryptographic layer, which tells no more.
constexpr std::string_view kUnspecified = "Unspecified";

qvd::Failure crypto_failure(std::string_view lead_in) { return qvd::fail(fmt::format("{}{}", lead_in, kUnspecified)); }

using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

// A context set up for AES-256-GCM with `key` and `nonce`, to encrypt or to decrypt.
CipherContext gcm_context(const BackupKey& key, const BackupNonce& nonce, bool encrypt) {
  CipherContext context(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
  if (!context) return context;
  const int mode = encrypt ? 1 : 0;
  // The order matters: the cipher is chosen first without a key, then the nonce length is set, and
  // only then are key and nonce loaded, since the nonce is read at the length in force at that
  // moment.
  if (EVP_CipherInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr, mode) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(nonce.size()), nullptr) != 1 ||
      EVP_CipherInit_ex(context.get(), nullptr, nullptr, key.bytes().data(), nonce.data(), mode) != 1) {
    // Drops a half-prepared context, so callers need only test for null.
    context.reset();
  }
  return context;
}

// Runs the cipher over `in` into `out` (as long as `in`), in pieces an int can count.
bool run_cipher(EVP_CIPHER_CTX* context, std::span<const std::uint8_t> in, std::uint8_t* out) {
  // EVP_CipherUpdate counts in int, so 2.5 GiB goes through as pieces of 1, 1 and 0.5 GiB. GCM
  // puts out as many bytes as it takes in, which is why `done` serves as the offset on both sides.
  // Empty input makes no call and succeeds.
  constexpr std::size_t kPiece = 1 << 30;
  for (std::size_t done = 0; done < in.size(); done += kPiece) {
    const std::size_t piece = std::min(kPiece, in.size() - done);
    int written = 0;
    if (EVP_CipherUpdate(context, out + done, &written, in.data() + done, static_cast<int>(piece)) != 1) return false;
  }
  return true;
}

}  // namespace

const std::string_view kBackupOpeningFailed = "復号に失敗しました。パスワードまたはセキュリティキーが一致しません。";

BackupKey::BackupKey(std::span<const std::uint8_t, kBackupKeyBytes> bytes) {
  std::copy(bytes.begin(), bytes.end(), bytes_.begin());
}

// Moving an array only copies it, so the source is wiped by hand to leave a single copy of the
// key. A moved-from key still has 32 bytes, all zero, and must not be used for sealing.
BackupKey::BackupKey(BackupKey&& other) noexcept : bytes_(other.bytes_) { OPENSSL_cleanse(other.bytes_.data(), kBackupKeyBytes); }

BackupKey& BackupKey::operator=(BackupKey&& other) noexcept {
  bytes_ = other.bytes_;
  OPENSSL_cleanse(other.bytes_.data(), kBackupKeyBytes);
  return *this;
}

// OPENSSL_cleanse is used because a plain memset on memory about to go away may be optimised out.
BackupKey::~BackupKey() { OPENSSL_cleanse(bytes_.data(), kBackupKeyBytes); }

qvd::Result<BackupKey> derive_password_key(std::string_view password, std::span<const std::uint8_t> salt) {
  BackupKey key;
  // OpenSSL takes both lengths as int; the size checks come first so that the casts cannot
  // overflow. The key is written straight into the BackupKey, whose destructor clears it if
  // derivation fails.
  if (password.size() > INT_MAX || salt.size() > INT_MAX ||
      PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(), static_cast<int>(salt.size()),
                        kPasswordKeyIterations, EVP_sha256(), static_cast<int>(kBackupKeyBytes),
                        key.bytes().data()) != 1) {
    return qvd::fail(fmt::format("鍵の導出に失敗しました: {}", kUnspecified));
  }
  return key;
}

qvd::Result<std::vector<std::uint8_t>> random_bytes(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  if (RAND_bytes(bytes.data(), static_cast<int>(size)) != 1) return qvd::fail(std::string(kUnspecified));
  return bytes;
}

qvd::Result<SealedPayload> encrypt_backup_payload(const BackupKey& key, std::span<const std::uint8_t> plaintext) {
  SealedPayload sealed;
  // A new nonce is drawn on each call because using one twice under the same key breaks both the
  // secrecy and the integrity of GCM.
  if (RAND_bytes(sealed.nonce.data(), static_cast<int>(sealed.nonce.size())) != 1) {
    return crypto_failure("乱数生成に失敗しました: ");
  }
  const CipherContext context = gcm_context(key, sealed.nonce, true);
  if (!context) return crypto_failure("暗号鍵の初期化に失敗しました: ");
  // GCM adds no padding: 100 bytes of plaintext give a 116-byte buffer, ciphertext at 0 to 99 and
  // tag at 100 to 115.
  sealed.sealed.resize(plaintext.size() + kBackupTagBytes);
  int final_bytes = 0;
  // The tag exists only after EVP_CipherFinal_ex, so it must be fetched last. The final step
  // itself writes no bytes in GCM, leaving that place free for the tag.
  if (!run_cipher(context.get(), plaintext, sealed.sealed.data()) ||
      EVP_CipherFinal_ex(context.get(), sealed.sealed.data() + plaintext.size(), &final_bytes) != 1 ||
      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kBackupTagBytes),
                          sealed.sealed.data() + plaintext.size()) != 1) {
    return crypto_failure("暗号化に失敗しました: ");
  }
  return sealed;
}

qvd::Result<std::string> decrypt_backup_payload(const BackupKey& key, const BackupNonce& nonce,
                                                std::span<const std::uint8_t> sealed) {
  const CipherContext context = gcm_context(key, nonce, false);
  if (!context) return crypto_failure("暗号鍵の初期化に失敗しました: ");
  // Must precede the subtraction below, which would wrap round for a shorter input. Exactly 16
  // bytes is allowed: an empty ciphertext whose tag is still checked.
  if (sealed.size() < kBackupTagBytes) return qvd::fail(std::string(kBackupOpeningFailed));
  const std::span<const std::uint8_t> ciphertext = sealed.first(sealed.size() - kBackupTagBytes);
  std::array<std::uint8_t, kBackupTagBytes> tag{};
  std::copy(sealed.end() - kBackupTagBytes, sealed.end(), tag.begin());

  // GCM decrypts before it verifies, so what lands here is unproven until the final step succeeds.
  // The expected tag has to be set before that step, which fails on a mismatch.
  std::string plaintext(ciphertext.size(), '\0');
  auto* out = reinterpret_cast<std::uint8_t*>(plaintext.data());
  int final_bytes = 0;
  // OpenSSL compares the tags in constant time in the final step.
  const bool opened = run_cipher(context.get(), ciphertext, out) &&
                      EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(tag.size()),
                                          tag.data()) == 1 &&
                      EVP_CipherFinal_ex(context.get(), out + ciphertext.size(), &final_bytes) == 1;
  if (!opened) {
    OPENSSL_cleanse(plaintext.data(), plaintext.size());
    return qvd::fail(std::string(kBackupOpeningFailed));
  }
  return plaintext;
}

}  // namespace zo::ledger
