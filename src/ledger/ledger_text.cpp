/*
 * Counts code points in UTF-8 bytes and lower-cases text through ICU.
 */
#include "ledger/ledger_text.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

namespace zo::ledger {

std::size_t code_point_count(std::string_view text) {
  std::size_t count = 0;
  for (const char byte : text) {
    // Bytes of the form 10xxxxxx continue a character: "é" is C3 A9, and only C3 is counted.
    if ((static_cast<unsigned char>(byte) & 0xC0) != 0x80) ++count;
  }
  return count;
}

std::string lower_case(std::string_view text) {
  icu::UnicodeString unicode =
      icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
  std::string lowered;
  unicode.toLower(icu::Locale::getRoot()).toUTF8String(lowered);
  return lowered;
}

}  // namespace zo::ledger
