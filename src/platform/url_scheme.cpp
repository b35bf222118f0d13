/*
 * Two independent checks on URL text: one extracts a lower-case scheme, the other looks for
 * characters a URL should not carry unescaped. Neither calls the other, so a text with a
 * well-formed scheme may still fail the character check.
 */
#include "platform/url_scheme.hpp"

#include <glib.h>

#include <algorithm>
#include <cctype>

namespace zo::platform {
namespace {

bool is_ascii_letter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_ascii_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069.
bool is_bidirectional_formatting(gunichar c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool is_unsafe(gunichar c) {
  if (c == ' ' || g_unichar_iscntrl(c) || is_bidirectional_formatting(c)) return true;
  switch (g_unichar_type(c)) {
    case G_UNICODE_SPACE_SEPARATOR:
    case G_UNICODE_LINE_SEPARATOR:
    case G_UNICODE_PARAGRAPH_SEPARATOR:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::optional<std::string> url_scheme(std::string_view url) {
  const std::size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  const std::string_view scheme = url.substr(0, colon);
  if (!is_ascii_letter(static_cast<unsigned char>(scheme.front()))) return std::nullopt;
  const bool well_formed = std::ranges::all_of(scheme, [](unsigned char c) {
    return is_ascii_letter(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.';
  });
  if (!well_formed) return std::nullopt;
  std::string lowered(scheme);
  std::ranges::transform(lowered, lowered.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lowered;
}

bool has_unsafe_url_characters(std::string_view url) {
  // An empty view may hold a null pointer, which g_utf8_validate does not accept.
  if (url.empty()) return false;
  // With a length given, GLib also refuses a NUL.
  if (!g_utf8_validate(url.data(), static_cast<gssize>(url.size()), nullptr)) return true;
  // Stepping by whole characters relies on the validation above: in valid UTF-8 the last step
  // lands exactly on the end.
  for (const gchar* next = url.data(); next != url.data() + url.size(); next = g_utf8_next_char(next)) {
    if (is_unsafe(g_utf8_get_char(next))) return true;
  }
  return false;
}

}  // namespace zo::platform
