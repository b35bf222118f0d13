#pragma once
// Strict Base64 decoding: text is accepted only in the form an encoder writes, so one byte
// sequence has exactly one accepted text. Nothing is guessed at: blanks, line breaks, the other
// alphabet's characters and unused low bits that are not zero are refused. (OpenSSL's decoders
// are lenient about all of these.)
//
// Two forms are read:
//   - canonical Base64, as the web view's standard encoder writes it: the RFC 4648 alphabet
//     with "+" and "/", closing "=" up to a length that is a multiple of four;
//   - unpadded data characters of either alphabet (Base64url's "-" and "_" too), for formats
//     that strip or tolerate the padding themselves.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zo::support {

enum class Base64Alphabet {
  standard,  // "+" and "/"
  url,       // "-" and "_"
};

// The bytes `characters` encode, or nothing when one is not of `alphabet` ("=" included), when
// a single character is left over after the groups of four (it cannot carry a whole byte), or
// when the unused low bits of the last character are not zero. No characters are no bytes.
// Instantiated for std::string and std::vector<std::uint8_t>.
template <class Bytes>
std::optional<Bytes> decode_base64_characters(std::string_view characters, Base64Alphabet alphabet);

// The bytes, or nothing when `text` is not canonical Base64. The empty text is no bytes.
std::optional<std::vector<std::uint8_t>> decode_canonical_base64(std::string_view text);

// How many bytes `text` decodes to, told from its length and closing "=" alone, so that a size
// limit is checked before anything is decoded: exact for canonical text; for any other text at
// least as many as its length could hold (decode_canonical_base64 refuses it anyway).
std::size_t canonical_base64_decoded_size(std::string_view text);

}  // namespace zo::support
