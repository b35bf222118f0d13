#include "lib/canonical_base64.hpp"

#include <array>

namespace zo::lib {
namespace {

constexpr std::uint8_t kNotInAlphabet = 0xFF;

constexpr std::array<std::uint8_t, 256> make_sextet_table() {
  std::array<std::uint8_t, 256> table{};
  table.fill(kNotInAlphabet);
  constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  for (std::size_t i = 0; i < alphabet.size(); ++i) table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
  return table;
}

constexpr std::array<std::uint8_t, 256> kSextets = make_sextet_table();

// The closing "=" of a text whose length is a multiple of four.
std::size_t closing_padding(std::string_view text) {
  if (text.empty() || text.back() != '=') return 0;
  return text[text.size() - 2] == '=' ? 2 : 1;
}

}  // namespace

std::size_t canonical_base64_decoded_size(std::string_view text) {
  if (text.size() % 4 != 0) return (text.size() / 4 + 1) * 3;
  return text.size() / 4 * 3 - closing_padding(text);
}

std::optional<std::vector<std::uint8_t>> decode_canonical_base64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;

  const std::size_t data_characters = text.size() - closing_padding(text);

  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 4 * 3);
  std::uint32_t bits = 0;
  int bit_count = 0;
  for (std::size_t i = 0; i < data_characters; ++i) {
    const std::uint8_t sextet = kSextets[static_cast<unsigned char>(text[i])];
    if (sextet == kNotInAlphabet) return std::nullopt;  // also an "=" before the closing ones
    bits = (bits << 6) | sextet;
    bit_count += 6;
    if (bit_count >= 8) {
      bit_count -= 8;
      bytes.push_back(static_cast<std::uint8_t>(bits >> bit_count));
      bits &= (1u << bit_count) - 1;
    }
  }
  // Left-over bits carry no data; a canonical encoder writes them as zero.
  if (bits != 0) return std::nullopt;
  return bytes;
}

}  // namespace zo::lib
