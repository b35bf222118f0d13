#pragma once
// The certificates behind the keys' attestation. One test root issues every software key's
// attestation certificate; it is fixed here with its private key (test material, trusted by
// nothing outside the tests), so that key programs and tests all chain to the same root. A key's
// certificate carries what packed attestation asks of one: version 3; subject C, O, OU
// "Authenticator Attestation" and CN; basic constraints CA false; the key's AAGUID in the
// extension 1.3.6.1.4.1.45724.1.1.4. U2F registrations send the same certificate, as keys do.

#include <cstdint>
#include <span>
#include <string_view>

#include "softkey/key_crypto.hpp"

namespace softkey {

// The root, DER-encoded.
const Bytes& attestation_root_certificate();

// A certificate for `key` (DER) issued by the root; the common name ends with `serial`.
Bytes issue_attestation_certificate(const EcKey& key, std::span<const std::uint8_t> aaguid, std::string_view serial);

}  // namespace softkey
