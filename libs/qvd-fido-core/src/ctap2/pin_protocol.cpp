/*
 * The cryptography of PIN protocols one and two on top of OpenSSL: deriving the shared secret,
 * AES-256-CBC in both directions, and HMAC-SHA-256 tags. derive_shared_secret sets the layout that
 * the others depend on: one 32-byte key for protocol one, an HMAC key followed by an AES key for
 * protocol two. encrypt and decrypt pick the AES part through aes_key and check lengths before
 * calling the cipher, and authenticate picks the HMAC part. Protocol two puts a random IV in front
 * of its cipher text, while protocol one uses a zero IV and sends none.
 */
#include "ctap2/pin_protocol.hpp"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/kdf.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string_view>

namespace qvd::ctap2 {
namespace {

constexpr std::size_t kKeySize = 32;
// Protocol one sends only this many leading bytes of the 32-byte HMAC.
constexpr std::size_t kProtocolOneTagSize = 16;
constexpr std::string_view kHmacKeyInfo = "CTAP2 HMAC key";
constexpr std::string_view kAesKeyInfo = "CTAP2 AES key";

struct CipherCtxFree {
  void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
struct PkeyCtxFree {
  void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};

// HKDF-SHA-256 with 32 zero bytes as salt, 32 bytes out.
bool hkdf_sha256(std::span<const std::uint8_t> ikm, std::string_view info, std::uint8_t* out) {
  const std::array<std::uint8_t, 32> salt{};
  std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree> context(EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr));
  // Goes in as the room available at `out` and comes back as the number of bytes written, hence
  // the comparison at the end of the chain.
  std::size_t length = kKeySize;
  return context && EVP_PKEY_derive_init(context.get()) == 1 &&
         EVP_PKEY_CTX_set_hkdf_md(context.get(), EVP_sha256()) == 1 &&
         EVP_PKEY_CTX_set1_hkdf_salt(context.get(), salt.data(), static_cast<int>(salt.size())) == 1 &&
         EVP_PKEY_CTX_set1_hkdf_key(context.get(), ikm.data(), static_cast<int>(ikm.size())) == 1 &&
         EVP_PKEY_CTX_add1_hkdf_info(context.get(), reinterpret_cast<const unsigned char*>(info.data()),
                                     static_cast<int>(info.size())) == 1 &&
         EVP_PKEY_derive(context.get(), out, &length) == 1 && length == kKeySize;
}

// The AES key inside a shared secret: all of it for protocol one, its second half for two.
// A shared secret of the wrong length gives no key.
std::span<const std::uint8_t> aes_key(PinProtocolVersion version, const SecretBytes& shared) {
  if (version == PinProtocolVersion::one) return shared.span();
  // The empty span is this function's error signal. check_aes_input turns it into a failure, so
  // the key must pass through there before it reaches the cipher. A good key is a view into
  // `shared` and is valid only as long as that is.
  if (shared.size() != 2 * kKeySize) return {};
  return shared.span().subspan(kKeySize);
}

// With padding off, the cipher cannot take a partial block: 48 bytes pass, 20 fail. Empty data
// counts as whole blocks and passes.
Result<void> check_aes_input(std::span<const std::uint8_t> key, std::span<const std::uint8_t> data) {
  if (key.size() != kKeySize) return fail("PIN protocol: the shared secret has the wrong length");
  if (data.size() % kAesBlockSize != 0) return fail("PIN protocol: data is not a whole number of AES blocks");
  return {};
}

// AES-256-CBC without padding; `encrypting` chooses the direction. `out` has data.size() bytes.
bool aes_256_cbc(bool encrypting, std::span<const std::uint8_t> key, const std::uint8_t* iv,
                 std::span<const std::uint8_t> data, std::uint8_t* out) {
  std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> context(EVP_CIPHER_CTX_new());
  int written = 0;
  int final_written = 0;
  // Each step runs only if the one before succeeded. Padding has to be off before any data goes
  // in. Otherwise encryption would add a block beyond the data.size() bytes that `out` holds, and
  // decryption would try to strip padding that is not there.
  return context &&
         EVP_CipherInit_ex(context.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv, encrypting ? 1 : 0) == 1 &&
         EVP_CIPHER_CTX_set_padding(context.get(), 0) == 1 &&
         EVP_CipherUpdate(context.get(), out, &written, data.data(), static_cast<int>(data.size())) == 1 &&
         EVP_CipherFinal_ex(context.get(), out + written, &final_written) == 1 &&
         static_cast<std::size_t>(written + final_written) == data.size();
}

}  // namespace

// Protocol one gives SHA-256 of z, 32 bytes. Protocol two gives 64 bytes, the HMAC key in 0 to 31
// and the AES key in 32 to 63; aes_key and authenticate both count on that order.
Result<SecretBytes> derive_shared_secret(PinProtocolVersion version, std::span<const std::uint8_t> z) {
  if (version == PinProtocolVersion::one) {
    SecretBytes shared(SHA256_DIGEST_LENGTH);
    if (SHA256(z.data(), z.size(), shared.data()) == nullptr) return fail("PIN protocol: SHA-256 failed");
    return shared;
  }
  SecretBytes shared(2 * kKeySize);
  // Both halves come from the same z, and only the info string makes them different keys.
  if (!hkdf_sha256(z, kHmacKeyInfo, shared.data()) || !hkdf_sha256(z, kAesKeyInfo, shared.data() + kKeySize)) {
    return fail("PIN protocol: key derivation failed");
  }
  return shared;
}

// Protocol two only, with the IV chosen by the caller. CBC needs an unpredictable IV for each
// message, so encrypt draws a new one every time.
Result<std::vector<std::uint8_t>> encrypt_with_iv(const SecretBytes& shared,
                                                  std::span<const std::uint8_t, kAesBlockSize> iv,
                                                  std::span<const std::uint8_t> plaintext) {
  const auto key = aes_key(PinProtocolVersion::two, shared);
  if (auto checked = check_aes_input(key, plaintext); !checked) return checked.failure();
  // The result is the IV followed by the cipher text, so 32 bytes of plain text become 48.
  std::vector<std::uint8_t> out(iv.begin(), iv.end());
  out.resize(kAesBlockSize + plaintext.size());
  if (!aes_256_cbc(true, key, iv.data(), plaintext, out.data() + kAesBlockSize)) return fail("PIN protocol: encryption failed");
  return out;
}

Result<std::vector<std::uint8_t>> encrypt(PinProtocolVersion version, const SecretBytes& shared,
                                          std::span<const std::uint8_t> plaintext) {
  if (version == PinProtocolVersion::two) {
    std::array<std::uint8_t, kAesBlockSize> iv{};
    if (RAND_bytes(iv.data(), static_cast<int>(iv.size())) != 1) return fail("PIN protocol: no random IV");
    return encrypt_with_iv(shared, iv, plaintext);
  }
  const auto key = aes_key(version, shared);
  if (auto checked = check_aes_input(key, plaintext); !checked) return checked.failure();
  // Protocol one has a fixed IV of zeros, so equal plain texts under the same secret give equal
  // cipher texts. Nothing is put in front, and the output is as long as the input.
  const std::array<std::uint8_t, kAesBlockSize> zero_iv{};
  std::vector<std::uint8_t> out(plaintext.size());
  if (!aes_256_cbc(true, key, zero_iv.data(), plaintext, out.data())) return fail("PIN protocol: encryption failed");
  return out;
}

Result<SecretBytes> decrypt(PinProtocolVersion version, const SecretBytes& shared,
                            std::span<const std::uint8_t> ciphertext) {
  const auto key = aes_key(version, shared);
  // Stays all zero for protocol one. For protocol two the first block of the input replaces it and
  // is cut off, so 48 bytes received give 32 bytes of plain text.
  std::array<std::uint8_t, kAesBlockSize> iv{};
  if (version == PinProtocolVersion::two) {
    if (ciphertext.size() < kAesBlockSize) return fail("PIN protocol: cipher text shorter than its IV");
    std::copy_n(ciphertext.begin(), kAesBlockSize, iv.begin());
    ciphertext = ciphertext.subspan(kAesBlockSize);
  }
  // The length check comes after the IV is removed, so it sees only the cipher text proper. It
  // also catches the empty key that aes_key gives for a secret of the wrong length.
  if (auto checked = check_aes_input(key, ciphertext); !checked) return checked.failure();
  SecretBytes out(ciphertext.size());
  if (!aes_256_cbc(false, key, iv.data(), ciphertext, out.data())) return fail("PIN protocol: decryption failed");
  return out;
}

// The key may be a whole shared secret or a PIN token. Under protocol two a 64-byte secret is cut
// to its first 32 bytes, while a 32-byte token is left as it is. Protocol one uses the key in
// full.
Result<std::vector<std::uint8_t>> authenticate(PinProtocolVersion version, std::span<const std::uint8_t> key,
                                               std::span<const std::uint8_t> message) {
  // Protocol two authenticates under the HMAC half of a shared secret; a token is used whole.
  if (version == PinProtocolVersion::two && key.size() > kKeySize) key = key.first(kKeySize);
  // Sized for OpenSSL's largest digest, then cut down to the tag length once the HMAC is done.
  std::vector<std::uint8_t> tag(EVP_MAX_MD_SIZE);
  unsigned int length = 0;
  if (HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), message.data(), message.size(), tag.data(),
           &length) == nullptr ||
      length != SHA256_DIGEST_LENGTH) {
    return fail("PIN protocol: HMAC-SHA-256 failed");
  }
  // Leaves 16 bytes for protocol one and the full 32 for protocol two.
  tag.resize(version == PinProtocolVersion::one ? kProtocolOneTagSize : length);
  return tag;
}

}  // namespace qvd::ctap2
