#pragma once
// The converter's two directions: dev_encode_cbor (JSON text to CBOR as hexadecimal or Base64)
// and dev_decode_cbor (CBOR as hexadecimal, Base64 or Base64URL text to JSON).

#include <optional>
#include <string>
#include <string_view>

#include "qvd/json.hpp"
#include "qvd/result.hpp"

namespace zo::devtools {

// Standard Base64 with padding when `format` is exactly "base64", else lower-case hexadecimal.
qvd::Result<std::string> encode_cbor(std::string_view json, const std::optional<std::string>& format);

// The text is `input` when given (even empty), else `hex`. `format` "hex" or "base64" chooses
// the decoding; anything else guesses, and a guess that fails reports the hexadecimal failure.
qvd::Result<qvd::Json> decode_cbor(const std::optional<std::string>& input, const std::optional<std::string>& hex,
                                   const std::optional<std::string>& format);

}  // namespace zo::devtools
