#pragma once
// Authenticator data, as makeCredential and getAssertion replies carry it: the relying party's
// hash, the flags, the signature counter, the attested credential (when the AT flag is set) and
// the extension outputs (when the ED flag is set). Nothing may follow what the flags announce.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "qvd/cbor/value.hpp"
#include "qvd/result.hpp"

namespace qvd::ctap2 {

inline constexpr std::uint8_t kFlagUserPresent = 0x01;
inline constexpr std::uint8_t kFlagUserVerified = 0x04;
inline constexpr std::uint8_t kFlagAttestedCredential = 0x40;
inline constexpr std::uint8_t kFlagExtensions = 0x80;

struct AttestedCredential {
  std::array<std::uint8_t, 16> aaguid{};
  std::vector<std::uint8_t> credential_id;
  std::vector<std::uint8_t> public_key_bytes;  // the COSE key as the key encoded it
  cbor::Value public_key;                      // the same, decoded; members in the key's order
};

struct AuthenticatorData {
  std::vector<std::uint8_t> bytes;  // all of it, as signed
  std::array<std::uint8_t, 32> rp_id_hash{};
  std::uint8_t flags = 0;
  std::uint32_t sign_count = 0;
  std::optional<AttestedCredential> attested_credential;
  std::optional<cbor::Value> extensions;  // a map, members in the key's order

  // The output of one extension; nullptr when the key sent none under that name.
  const cbor::Value* extension(std::string_view name) const;
};

// Error texts are English and say what is wrong where ("authenticator data: ...").
Result<AuthenticatorData> parse_authenticator_data(std::span<const std::uint8_t> bytes);

}  // namespace qvd::ctap2
