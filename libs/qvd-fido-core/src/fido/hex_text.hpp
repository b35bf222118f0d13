#pragma once
// Byte strings as hexadecimal text: credential ids, user handles and hashes in answers, and the
// credential id a caller names for deletion.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qvd/result.hpp"

namespace qvd::fido {

// Two lower-case digits per byte, no separator.
std::string to_hex(std::span<const std::uint8_t> bytes);

// Digits 0-9, a-f and A-F, an even number of them, nothing else. The failure describes the
// fault: the first character that is not a digit (a control character escaped) with its
// zero-based position (counted in characters), or an odd number of digits. An empty text gives
// no bytes.
Result<std::vector<std::uint8_t>> from_hex(std::string_view text);

// The same id written in hexadecimal: equal once ASCII letters are taken in one case (a page may
// keep ids in upper case).
bool same_hex(std::string_view left, std::string_view right);

}  // namespace qvd::fido
