#pragma once
// The getInfo reply's CBOR as the key sends it: members in ascending key order, options in the
// order (and with the repetitions) the configuration lists them.

#include <cstdint>
#include <vector>

#include "softkey/key_config.hpp"

namespace softkey {

struct Authenticator;

std::vector<std::uint8_t> encode_info(const InfoShape& info);

// The configured reply: the encoded typed getInfo, or the raw bytes of a real key.
std::vector<std::uint8_t> info_reply_cbor(const KeyConfig& config);

// The typed getInfo as the key's state now makes it: the members and options the configuration
// lists that describe state (clientPin, alwaysUv, makeCredUvNotRqd, credMgmt,
// credentialMgmtPreview, bioEnroll, userVerificationMgmtPreview, uv, forcePINChange,
// minPINLength, remainingDiscoverableCredentials, and
// U2F_V2 among the versions, which alwaysUv takes away) carry their current values; nothing is
// added that the configuration does not list, except forcePINChange once it is set.
InfoShape current_info(const InfoShape& configured, const Authenticator& key);

// The reply the key sends now: the current typed getInfo, or a real key's raw bytes unchanged.
std::vector<std::uint8_t> current_info_cbor(const KeyConfig& config, const Authenticator& key);

}  // namespace softkey
