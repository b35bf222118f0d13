#pragma once
// JwtCertificateInfo: what the JWT tool shows of one x5c certificate. Nothing is verified.

#include <cstdint>
#include <optional>
#include <span>

#include "qvd/json.hpp"

namespace zo::devtools {

// subject, issuer, notBefore, notAfter, serialNumber, signatureAlgorithm, san, isCa, rawDerHex;
// nothing when the bytes do not start with a DER certificate.
std::optional<qvd::Json> describe_certificate(std::span<const std::uint8_t> der);

}  // namespace zo::devtools
