#pragma once
// The ids of the credentials the key makes. The key keeps nothing of a non-resident credential:
// its id carries what makes its key pair and its hmac-secret CredRandoms again, sealed with the
// key's secret (StoredState::key_wrapping_secret) and bound to the relying party. Only this key,
// and only under that relying party, recognises such an id; a fresh stored state (a factory
// reset) brings a new secret and forgets every id sealed before. Resident credentials get ids of
// the same kind, so that one lookup serves both.
//
// An id is 51 bytes: format 0x01 | algorithm (0 ES256, 1 EdDSA) | options (bit 0: made with
// hmac-secret) | nonce (32) | tag (16). The tag is the first 16 bytes of HMAC-SHA-256(secret,
// "id" | rpIdHash | the 35 bytes before it); the key pair's seed and the two CredRandoms are
// HMAC-SHA-256(secret, label | rpIdHash | the same 35 bytes), each with a label of its own.

#include <cstdint>
#include <optional>
#include <span>

#include "softkey/credential_key.hpp"
#include "softkey/key_crypto.hpp"

namespace softkey {

struct SealedCredential {
  Bytes id;
  CredentialKey key;
  // hmac-secret's CredRandom without and with user verification; empty unless made with it.
  Bytes cred_random;
  Bytes cred_random_uv;
};

// A new credential for the relying party whose id hashes to `rp_id_hash`; `algorithm` is
// kCoseEs256 or kCoseEdDsa.
SealedCredential seal_credential(std::span<const std::uint8_t> secret, std::span<const std::uint8_t> rp_id_hash,
                                 std::int64_t algorithm, bool hmac_secret);

// The credential `id` names, when this secret sealed it for that relying party.
std::optional<SealedCredential> unseal_credential(std::span<const std::uint8_t> secret,
                                                  std::span<const std::uint8_t> rp_id_hash,
                                                  std::span<const std::uint8_t> id);

}  // namespace softkey
