#pragma once
// Bytes as the developer tools write and read them: lower-case hexadecimal, hexadecimal as
// people type it, and Base64 in both alphabets.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qvd/result.hpp"

namespace zo::devtools {

using ByteString = std::vector<std::uint8_t>;

// The text without its Unicode white space and without the ASCII characters in `also`; bytes
// that are not UTF-8 stay.
std::string without_white_space(std::string_view text, std::string_view also = "");

std::string lower_hex(std::span<const std::uint8_t> bytes);

// Hexadecimal digits of either case with white space and ':' anywhere. The failure is the
// decoder's detail alone: OddLength, or InvalidHexCharacter { c: 'x', index: 3 } (the index in
// the text cleaned of white space and ':'). Nothing left is the empty byte string.
qvd::Result<ByteString> decode_hex_input(std::string_view text);

// URL-safe Base64 without padding (trailing "=" removed first). The failure is the decoder's
// detail: InvalidByte({offset}, {byte}), InvalidLength({length}) or InvalidLastSymbol({offset},
// {byte}).
qvd::Result<ByteString> decode_base64url_part(std::string_view part);

// Canonical standard Base64, else URL-safe Base64 without its trailing "=".
std::optional<ByteString> decode_base64_either(std::string_view text);

// Standard Base64 with padding.
std::string encode_base64(std::span<const std::uint8_t> bytes);

}  // namespace zo::devtools
