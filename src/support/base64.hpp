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
// Base64url without padding (backup files) is also written here.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zo::support {

enum class Base64Alphabet {
  standard,  // "+" and "/"
  url,       // "-" and "_"
};

// Why characters are not data characters of an alphabet, for a reader that says so.
struct Base64Fault {
  enum class Kind {
    invalid_length,          // a single character is left over after the groups of four
    invalid_character,       // `character` at `offset` is not of the alphabet ("=" included)
    invalid_last_character,  // the unused low bits of `character`, the last one, are not zero
  };
  Kind kind;
  std::size_t offset = 0;
  unsigned char character = 0;
};

// The bytes, or the first fault; the checks of decode_base64_characters, in its order.
template <class Bytes>
std::variant<Bytes, Base64Fault> decode_base64_checked(std::string_view characters, Base64Alphabet alphabet);

// A fault as the Base64 decoders of other programs word it, naming the character by its byte
// value so that no outside character is quoted: "Invalid symbol 61, offset 43.",
// "Invalid last symbol 66, offset 2.", "Invalid input length.".
std::string describe_base64_fault(const Base64Fault& fault);

// RFC 4648 Base64url of `bytes`, without "=" padding.
std::string encode_base64url(std::span<const std::uint8_t> bytes);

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
