#pragma once
// The console's payload as typed: hexadecimal digits that people group with blanks, line breaks
// and colons, however a tool printed them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qvd/result.hpp"

namespace qvd::console {

// The text without its Unicode White_Space characters and ':'; everything else stays, in order.
std::string clean_payload_hex(std::string_view text);

// The bytes of a cleaned text (upper- and lower-case digits). An odd number of characters fails
// first ("OddLength"), then the first character that is not a digit with its byte position
// ("InvalidHexCharacter { c: 'x', index: 1 }"), each behind the console's lead-in. An empty
// text is an empty payload.
Result<std::vector<std::uint8_t>> decode_payload_hex(std::string_view cleaned);

}  // namespace qvd::console
