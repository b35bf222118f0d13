#include "qvd/aaguid.hpp"

#include <algorithm>

namespace qvd {

std::optional<std::string> strip_aaguid_dashes(std::string_view aaguid) {
  std::string stripped;
  for (const char c : aaguid) {
    if (c == '-') continue;
    stripped += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  if (std::all_of(stripped.begin(), stripped.end(), [](char c) { return c == '0'; })) return std::nullopt;
  return stripped;
}

}  // namespace qvd
