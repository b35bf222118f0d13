#pragma once
// The PIN token the core's own makeCredential authenticates with: CTAP 2.0's getKeyAgreement and
// getPinToken under PIN/UV auth protocol one, sent as fixed bytes on an open connection, each
// failure with a text of its own. Unlike ClientPin (client_pin.hpp) this reads the key's COSE key
// leniently, only its 32-byte x and y, and takes the token at whatever length it decrypts to:
// that is how CTAP 2.0 keys of every make have been served.
//
// The shared secret, the PIN hash and the token are wiped when they go out of scope.

#include <string_view>

#include "ctap2/ecdh_p256.hpp"
#include "ctap2/secret_bytes.hpp"
#include "ctaphid/connection.hpp"
#include "qvd/result.hpp"

namespace qvd::ctap2 {

// SHA-256 of the x-coordinate of the ECDH point between the platform's private key and the key's
// public point (protocol one's shared secret).
Result<SecretBytes> pin_protocol_shared_secret(const EphemeralKey& platform, const EcPoint& key_point);

// The PIN token. A non-zero status of either exchange fails as ctap_client_status_failure, a
// transport failure as it came.
Result<SecretBytes> get_pin_token(ctaphid::Connection& connection, std::string_view pin);

}  // namespace qvd::ctap2
