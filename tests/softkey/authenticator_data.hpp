#pragma once
// The authenticator data a credential's key signs: rpIdHash (32) | flags (1) | signCount (4,
// big-endian) | attested credential data when a credential is made | extension outputs when
// there are any. The flags AT and ED follow from what is given.

#include <cstdint>
#include <optional>
#include <span>

#include "qvd/cbor/value.hpp"
#include "softkey/key_crypto.hpp"

namespace softkey {

inline constexpr std::uint8_t kFlagUserPresent = 0x01;
inline constexpr std::uint8_t kFlagUserVerified = 0x04;
inline constexpr std::uint8_t kFlagAttestedCredentialData = 0x40;
inline constexpr std::uint8_t kFlagExtensionData = 0x80;

// AAGUID (16) | credential id length (2, big-endian) | credential id | COSE_Key.
struct AttestedCredential {
  std::span<const std::uint8_t> aaguid;
  std::span<const std::uint8_t> credential_id;
  qvd::cbor::Value public_key;
};

// `extensions` is the map of extension outputs, left out when empty.
Bytes authenticator_data(std::span<const std::uint8_t> rp_id_hash, std::uint8_t flags, std::uint32_t sign_count,
                         const std::optional<AttestedCredential>& attested, const qvd::cbor::Map& extensions);

}  // namespace softkey
