#include "console/payload_hex.hpp"

#include <algorithm>

#include "base/utf8_sequence.hpp"
#include "console/console_texts.hpp"
#include "fido/failure_rules.hpp"
#include "fido/hex_text.hpp"
#include "qvd/text.hpp"

namespace qvd::console {
namespace {

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

Failure decode_failure(std::string_view detail) { return fail(fido::fill_lead_in(kPayloadHexLeadIn, detail)); }

}  // namespace

std::string clean_payload_hex(std::string_view text) {
  std::string cleaned;
  cleaned.reserve(text.size());
  for (std::size_t index = 0; index < text.size();) {
    const Utf8Sequence decoded = utf8_sequence_at(text, index);
    const std::size_t length = decoded.length == 0 ? 1 : decoded.length;
    const bool dropped = text[index] == ':' || (decoded.length != 0 && is_white_space(decoded.character));
    if (!dropped) cleaned.append(text.substr(index, length));
    index += length;
  }
  return cleaned;
}

Result<std::vector<std::uint8_t>> decode_payload_hex(std::string_view cleaned) {
  if (cleaned.size() % 2 != 0) return decode_failure("OddLength");
  const auto bad = std::find_if_not(cleaned.begin(), cleaned.end(), is_hex_digit);
  if (bad != cleaned.end()) {
    const auto index = static_cast<std::size_t>(bad - cleaned.begin());
    // The whole character, a control character escaped: the text is the user's, quoted in a log.
    const std::string character = escape_control_characters(first_characters(cleaned.substr(index), 1));
    return decode_failure("InvalidHexCharacter { c: '" + character + "', index: " + std::to_string(index) + " }");
  }
  return fido::from_hex(cleaned);
}

}  // namespace qvd::console
