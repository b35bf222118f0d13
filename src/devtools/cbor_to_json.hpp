#pragma once
// CBOR to JSON for the converter. One data item is read from the start of the bytes (what
// follows is ignored) with up to 256 levels of nesting, indefinite lengths, every float width
// and tags. Bignums of up to 16 bytes are read as numbers; integers below -2^63 become their
// decimal text, byte strings lower-case hexadecimal, NaN and the infinities null, tags
// {"_cborTag": n, "value": …}, and map keys member names.

#include <cstdint>
#include <span>

#include <nlohmann/json.hpp>

#include "qvd/result.hpp"

namespace zo::devtools {

inline constexpr std::size_t kCborDepth = 256;

// Fails with "CBOR のデコードに失敗しました: {detail}".
qvd::Result<nlohmann::json> decode_cbor_bytes(std::span<const std::uint8_t> bytes);

}  // namespace zo::devtools
