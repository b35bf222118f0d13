#include "fido/hex_text.hpp"

#include <algorithm>

#include "qvd/text.hpp"

namespace qvd::fido {
namespace {

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

int digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool starts_character(char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }

// The whole character that starts at `index`, for naming it in the failure; a control
// character is escaped, so it cannot cut or forge a log line. A UTF-8 character has at most four
// bytes: a longer run of continuation bytes is not one character, and is not quoted whole.
std::string character_at(std::string_view text, std::size_t index) {
  constexpr std::size_t kMaxCharacterBytes = 4;
  std::size_t end = index + 1;
  while (end < text.size() && end - index < kMaxCharacterBytes && !starts_character(text[end])) ++end;
  return escape_control_characters(text.substr(index, end - index));
}

}  // namespace

std::string to_hex(std::span<const std::uint8_t> bytes) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const std::uint8_t byte : bytes) {
    text += kDigits[byte >> 4];
    text += kDigits[byte & 0x0F];
  }
  return text;
}

Result<std::vector<std::uint8_t>> from_hex(std::string_view text) {
  // Every byte before the first bad one is an ASCII digit, so its byte index is its position
  // in characters too.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (digit_value(text[i]) < 0) {
      return fail("Invalid character '" + character_at(text, i) + "' at position " + std::to_string(i));
    }
  }
  if (text.size() % 2 != 0) return fail("Odd number of digits");
  std::vector<std::uint8_t> bytes;
  bytes.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    bytes.push_back(static_cast<std::uint8_t>(digit_value(text[i]) << 4 | digit_value(text[i + 1])));
  }
  return bytes;
}

bool same_hex(std::string_view left, std::string_view right) {
  return std::ranges::equal(left, right, [](char a, char b) { return ascii_lower(a) == ascii_lower(b); });
}

}  // namespace qvd::fido
