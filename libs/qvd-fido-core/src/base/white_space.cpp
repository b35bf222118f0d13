#include "qvd/text.hpp"

#include <cstddef>
#include <cstdint>

#include "base/utf8_sequence.hpp"

namespace qvd {

bool is_white_space(char32_t c) {
  switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20:
    case 0x85: case 0xA0: case 0x1680:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return c >= 0x2000 && c <= 0x200A;
  }
}

namespace {

std::uint8_t byte_at(std::string_view text, std::size_t index) { return static_cast<std::uint8_t>(text[index]); }

// The start of the UTF-8 sequence that ends just before `end`, or `end` when none does.
std::size_t start_of_last_character(std::string_view text, std::size_t end) {
  std::size_t start = end;
  while (start > 0 && end - start < 4) {
    --start;
    if ((byte_at(text, start) & 0xC0) != 0x80) return start;
  }
  return end;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const Utf8Sequence decoded = utf8_sequence_at(text, begin);
    if (decoded.length == 0 || !is_white_space(decoded.character)) break;
    begin += decoded.length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    const std::size_t start = start_of_last_character(text, end);
    if (start == end || start < begin) break;
    const Utf8Sequence decoded = utf8_sequence_at(text, start);
    if (decoded.length != end - start || !is_white_space(decoded.character)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

}  // namespace qvd
