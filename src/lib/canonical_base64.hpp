#pragma once
// Decoding of Base64 in the one form the web view's standard encoder writes: the RFC 4648
// alphabet with "+" and "/", closing "=" up to a length that is a multiple of four, no blanks
// or line breaks, and the unused low bits of the last character zero. Anything else is
// refused rather than guessed at, so one byte sequence has exactly one accepted text.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace zo::lib {

// The bytes, or nothing when `text` is not in the canonical form. The empty text is no bytes.
std::optional<std::vector<std::uint8_t>> decode_canonical_base64(std::string_view text);

// How many bytes `text` decodes to, told from its length and closing "=" alone, so that a size
// limit is checked before anything is decoded: exact for canonical text; for any other text at
// least as many as its length could hold (decode_canonical_base64 refuses it anyway).
std::size_t canonical_base64_decoded_size(std::string_view text);

}  // namespace zo::lib
