#include "softkey/credential_sealing.hpp"

#include <openssl/crypto.h>

#include <string_view>

namespace softkey {
namespace {

constexpr std::uint8_t kFormat = 0x01;
constexpr std::uint8_t kMadeWithHmacSecret = 0x01;
constexpr std::size_t kBodySize = 3 + 32;  // format, algorithm, options, nonce
constexpr std::size_t kTagSize = 16;

std::optional<std::int64_t> algorithm_numbered(std::uint8_t number) {
  if (number == 0) return kCoseEs256;
  if (number == 1) return kCoseEdDsa;
  return std::nullopt;
}

Bytes derive(std::span<const std::uint8_t> secret, std::string_view label, std::span<const std::uint8_t> rp_id_hash,
             std::span<const std::uint8_t> body) {
  Bytes message = bytes_of(label);
  message.insert(message.end(), rp_id_hash.begin(), rp_id_hash.end());
  message.insert(message.end(), body.begin(), body.end());
  return hmac_sha256(secret, message);
}

Bytes tag_of(std::span<const std::uint8_t> secret, std::span<const std::uint8_t> rp_id_hash,
             std::span<const std::uint8_t> body) {
  Bytes tag = derive(secret, "id", rp_id_hash, body);
  tag.resize(kTagSize);
  return tag;
}

// What the 35 bytes before the tag make; std::nullopt when they name no algorithm, or (ES256)
// give a seed that is no private key.
std::optional<SealedCredential> open(std::span<const std::uint8_t> secret, std::span<const std::uint8_t> rp_id_hash,
                                     std::span<const std::uint8_t> body) {
  const auto algorithm = algorithm_numbered(body[1]);
  if (body[0] != kFormat || !algorithm) return std::nullopt;
  Bytes seed = derive(secret, "key", rp_id_hash, body);
  auto key = CredentialKey::from_seed(*algorithm, seed);
  OPENSSL_cleanse(seed.data(), seed.size());
  if (!key) return std::nullopt;
  SealedCredential credential{Bytes(body.begin(), body.end()), std::move(*key), {}, {}};
  const Bytes tag = tag_of(secret, rp_id_hash, body);
  credential.id.insert(credential.id.end(), tag.begin(), tag.end());
  if ((body[2] & kMadeWithHmacSecret) != 0) {
    credential.cred_random = derive(secret, "cred-random", rp_id_hash, body);
    credential.cred_random_uv = derive(secret, "cred-random-uv", rp_id_hash, body);
  }
  return credential;
}

}  // namespace

SealedCredential seal_credential(std::span<const std::uint8_t> secret, std::span<const std::uint8_t> rp_id_hash,
                                 std::int64_t algorithm, bool hmac_secret) {
  const Bytes header{kFormat, static_cast<std::uint8_t>(algorithm == kCoseEdDsa ? 1 : 0),
                     static_cast<std::uint8_t>(hmac_secret ? kMadeWithHmacSecret : 0)};
  while (true) {
    Bytes body = header;
    const Bytes nonce = random_bytes(kBodySize - header.size());
    body.insert(body.end(), nonce.begin(), nonce.end());
    // A P-256 seed out of range (about one in 2^32) is passed over for another nonce.
    if (auto credential = open(secret, rp_id_hash, body)) return std::move(*credential);
  }
}

std::optional<SealedCredential> unseal_credential(std::span<const std::uint8_t> secret,
                                                  std::span<const std::uint8_t> rp_id_hash,
                                                  std::span<const std::uint8_t> id) {
  if (id.size() != kBodySize + kTagSize) return std::nullopt;
  const auto body = id.first(kBodySize);
  if (!equal_secrets(tag_of(secret, rp_id_hash, body), id.subspan(kBodySize))) return std::nullopt;
  return open(secret, rp_id_hash, body);
}

}  // namespace softkey
