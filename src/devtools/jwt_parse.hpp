#pragma once
// dev_parse_jwt: a JSON Web Token taken apart for inspection. Nothing is verified: not the
// signature, not the certificates, not a claim.

#include <string_view>

#include "qvd/json.hpp"
#include "qvd/result.hpp"

namespace zo::devtools {

// JwtParseResult: header, payload, signatureHex, signatureB64, certificates, rawHeaderB64,
// rawPayloadB64. Fails only on the part count and on a header or payload that does not decode
// (a header that is not JSON too).
qvd::Result<qvd::Json> parse_jwt(std::string_view token);

}  // namespace zo::devtools
