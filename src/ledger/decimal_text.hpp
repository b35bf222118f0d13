#pragma once
// A number typed as text into a custom number field: an optional sign, then digits with an
// optional point (at least one digit, "5.", ".5" and "5" all read), then an optional exponent
// (e or E, an optional sign, digits); or one of the words inf, infinity and nan in any letter
// case after the optional sign. Nothing may stand around it. A value beyond the range of a
// double reads as infinite, one too small as zero, as a parser that rounds correctly gives them.

#include <optional>
#include <string_view>

namespace zo::ledger {

std::optional<double> read_decimal_number(std::string_view text);

}  // namespace zo::ledger
