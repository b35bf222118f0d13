#pragma once
// The COSE_Key form of the P-256 points exchanged in the clientPIN key agreement.

#include "ctap2/ecdh_p256.hpp"
#include "qvd/cbor/value.hpp"
#include "qvd/result.hpp"

namespace qvd::ctap2 {

// The key's keyAgreement member: an EC2 key (kty 2) on P-256 (crv 1) with 32-byte x and y.
// Other members (alg among them) are not examined.
Result<EcPoint> read_p256_cose_key(const cbor::Value& key);

// The platform's keyAgreement: {1: 2 (EC2), 3: -25 (ECDH-ES+HKDF-256), -1: 1 (P-256), -2: x, -3: y}.
cbor::Value p256_cose_key(const EcPoint& point);

}  // namespace qvd::ctap2
