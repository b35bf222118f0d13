#include <cstdint>
#include <cstdio>

#include "base/utf8_sequence.hpp"
#include "qvd/text.hpp"

namespace qvd {
namespace {

void append_escaped(std::string& out, char32_t point) {
  switch (point) {
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    default: break;
  }
  char escape[8];
  std::snprintf(escape, sizeof escape, point < 0x80 ? "\\x%02X" : "\\u%04X", static_cast<unsigned>(point));
  out += escape;
}

bool is_control(char32_t point) { return point < 0x20 || (point >= 0x7F && point <= 0x9F); }

}  // namespace

std::string_view first_characters(std::string_view text, std::size_t count) {
  std::size_t characters = 0;
  for (std::size_t index = 0; index < text.size(); ++index) {
    const bool is_lead_byte = (static_cast<unsigned char>(text[index]) & 0xC0) != 0x80;
    if (is_lead_byte && characters++ == count) return text.substr(0, index);
  }
  return text;
}

std::string escape_control_characters(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const Utf8Sequence sequence = utf8_sequence_at(text, i);
    if (sequence.length == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
      continue;
    }
    if (is_control(sequence.character)) {
      append_escaped(out, sequence.character);
    } else {
      out.append(text.substr(i, sequence.length));
    }
    i += sequence.length;
  }
  return out;
}

bool has_control_characters(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<std::uint8_t>(text[i]);
    if (byte < 0x80 && is_control(byte)) return true;
    // C1 controls in UTF-8 are C2 80 to C2 9F; bytes 80 to 9F alone continue other characters.
    if (byte == 0xC2 && i + 1 < text.size() && is_control(static_cast<std::uint8_t>(text[i + 1]))) return true;
  }
  return false;
}

std::string quoted_prefix(std::string_view text, std::size_t max_characters) {
  const std::string_view prefix = first_characters(text, max_characters);
  std::string quoted = escape_control_characters(prefix);
  if (prefix.size() < text.size()) quoted += "…";
  return quoted;
}

}  // namespace qvd
