#include <cstdint>
#include <cstdio>

#include "qvd/text.hpp"

namespace qvd {
namespace {

// The code point of the well-formed sequence `sequence` (1 to 4 bytes).
std::uint32_t code_point(std::string_view sequence) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(sequence[k]); };
  switch (sequence.size()) {
    case 1: return byte(0);
    case 2: return (byte(0) & 0x1Fu) << 6 | (byte(1) & 0x3Fu);
    case 3: return (byte(0) & 0x0Fu) << 12 | (byte(1) & 0x3Fu) << 6 | (byte(2) & 0x3Fu);
    default: return (byte(0) & 0x07u) << 18 | (byte(1) & 0x3Fu) << 12 | (byte(2) & 0x3Fu) << 6 | (byte(3) & 0x3Fu);
  }
}

std::size_t lead_length(std::uint8_t lead) {
  if (lead < 0x80) return 1;
  if (lead < 0xE0) return 2;
  if (lead < 0xF0) return 3;
  return 4;
}

void append_escaped(std::string& out, std::uint32_t point) {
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

bool is_control(std::uint32_t point) { return point < 0x20 || (point >= 0x7F && point <= 0x9F); }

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
  const std::string valid = to_valid_utf8(text);
  std::string out;
  out.reserve(valid.size());
  for (std::size_t i = 0; i < valid.size();) {
    const std::size_t length = lead_length(static_cast<std::uint8_t>(valid[i]));
    const std::string_view sequence(valid.data() + i, length);
    const std::uint32_t point = code_point(sequence);
    if (is_control(point)) {
      append_escaped(out, point);
    } else {
      out.append(sequence);
    }
    i += length;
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
