/*
 * Turns Base64 characters into bytes and bytes into unpadded Base64url. Decoding meets in
 * decode_base64_checked, which looks each character up in a table built at compile time and stops
 * at the first fault. decode_base64_characters drops the fault's details, and
 * decode_canonical_base64 strips the closing "=" before it goes the same way with the standard
 * alphabet. Encoding leaves the standard form to OpenSSL and then rewrites the text in place.
 */
#include "support/base64.hpp"

#include <openssl/evp.h>

#include <array>

#include <fmt/format.h>

namespace zo::support {
namespace {

// Lies above 63, the largest sextet, so it cannot be mistaken for a value.
constexpr std::uint8_t kNotInAlphabet = 0xFF;

using SextetTable = std::array<std::uint8_t, 256>;

// One entry for each byte value, so a lookup needs no range check. The casts to unsigned char keep
// bytes from 128 up from becoming negative indexes where char is signed.
constexpr SextetTable make_sextet_table(std::string_view last_two) {
  SextetTable table{};
  table.fill(kNotInAlphabet);
  constexpr std::string_view first_62 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (std::size_t i = 0; i < first_62.size(); ++i) {
    table[static_cast<unsigned char>(first_62[i])] = static_cast<std::uint8_t>(i);
  }
  for (std::size_t i = 0; i < last_two.size(); ++i) {
    table[static_cast<unsigned char>(last_two[i])] = static_cast<std::uint8_t>(first_62.size() + i);
  }
  return table;
}

constexpr SextetTable kStandardSextets = make_sextet_table("+/");
constexpr SextetTable kUrlSextets = make_sextet_table("-_");

// The closing "=" of a text whose length is a multiple of four.
std::size_t closing_padding(std::string_view text) {
  // Needs an empty text or at least two characters, since the next line reads the last but one.
  // Both callers first make sure that the length is a multiple of four.
  if (text.empty() || text.back() != '=') return 0;
  return text[text.size() - 2] == '=' ? 2 : 1;
}

}  // namespace

template <class Bytes>
std::variant<Bytes, Base64Fault> decode_base64_checked(std::string_view characters, Base64Alphabet alphabet) {
  // Four characters carry three bytes; one character alone cannot carry a whole byte.
  if (characters.size() % 4 == 1) return Base64Fault{Base64Fault::Kind::invalid_length};
  const SextetTable& sextets = alphabet == Base64Alphabet::standard ? kStandardSextets : kUrlSextets;

  Bytes bytes;
  // Two or three left-over characters give one or two more bytes, so the buffer does not grow
  // while decoding.
  bytes.reserve(characters.size() / 4 * 3 + 2);
  std::uint32_t bits = 0;
  int bit_count = 0;
  for (std::size_t offset = 0; offset < characters.size(); ++offset) {
    const auto character = static_cast<unsigned char>(characters[offset]);
    const std::uint8_t sextet = sextets[character];
    if (sextet == kNotInAlphabet) return Base64Fault{Base64Fault::Kind::invalid_character, offset, character};
    // At most six bits are waiting here, so twelve are the most held at once. "TWE" is 19, 22, 4:
    // after "W" the bits are 1238, giving byte 77 and leaving 6; after "E" they are 388, giving
    // byte 97 and leaving 0. "TWF" would leave 1 and be refused.
    bits = (bits << 6) | sextet;
    bit_count += 6;
    if (bit_count >= 8) {
      bit_count -= 8;
      bytes.push_back(static_cast<typename Bytes::value_type>(bits >> bit_count));
      bits &= (1u << bit_count) - 1;
    }
  }
  // Left-over bits carry no data; an encoder writes them as zero, and accepting others would
  // let many texts stand for the same bytes.
  if (bits != 0) {
    return Base64Fault{Base64Fault::Kind::invalid_last_character, characters.size() - 1,
                       static_cast<unsigned char>(characters.back())};
  }
  return bytes;
}

// The template's body is in this file alone, so another byte container needs its own line here or
// its callers do not link.
template std::variant<std::string, Base64Fault> decode_base64_checked(std::string_view, Base64Alphabet);
template std::variant<std::vector<std::uint8_t>, Base64Fault> decode_base64_checked(std::string_view, Base64Alphabet);

std::string describe_base64_fault(const Base64Fault& fault) {
  switch (fault.kind) {
    case Base64Fault::Kind::invalid_length: return "Invalid input length.";
    case Base64Fault::Kind::invalid_character:
      return fmt::format("Invalid symbol {}, offset {}.", fault.character, fault.offset);
    case Base64Fault::Kind::invalid_last_character:
      return fmt::format("Invalid last symbol {}, offset {}.", fault.character, fault.offset);
  }
  return {};
}

std::string encode_base64url(std::span<const std::uint8_t> bytes) {
  // OpenSSL writes whole groups of four and a closing NUL, which the extra byte holds: four bytes
  // need 8 + 1. The resize drops the NUL, and without "==" six characters remain.
  std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()), bytes.data(),
                                     static_cast<int>(bytes.size()));
  text.resize(static_cast<std::size_t>(length));
  while (!text.empty() && text.back() == '=') text.pop_back();
  for (char& character : text) {
    if (character == '+') character = '-';
    if (character == '/') character = '_';
  }
  return text;
}

template <class Bytes>
std::optional<Bytes> decode_base64_characters(std::string_view characters, Base64Alphabet alphabet) {
  std::variant<Bytes, Base64Fault> decoded = decode_base64_checked<Bytes>(characters, alphabet);
  if (auto* bytes = std::get_if<Bytes>(&decoded)) return std::move(*bytes);
  return std::nullopt;
}

template std::optional<std::string> decode_base64_characters(std::string_view, Base64Alphabet);
template std::optional<std::vector<std::uint8_t>> decode_base64_characters(std::string_view, Base64Alphabet);

std::size_t canonical_base64_decoded_size(std::string_view text) {
  // Rounds up to a whole group: five characters count as six bytes.
  if (text.size() % 4 != 0) return (text.size() / 4 + 1) * 3;
  return text.size() / 4 * 3 - closing_padding(text);
}

std::optional<std::vector<std::uint8_t>> decode_canonical_base64(std::string_view text) {
  // Also guards closing_padding, which must not see a text of one character.
  if (text.size() % 4 != 0) return std::nullopt;
  // An "=" before the closing ones is no character of the alphabet.
  return decode_base64_characters<std::vector<std::uint8_t>>(text.substr(0, text.size() - closing_padding(text)),
                                                             Base64Alphabet::standard);
}

}  // namespace zo::support
