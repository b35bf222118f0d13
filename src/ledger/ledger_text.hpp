#pragma once
// The ledger's text rules: its limits count Unicode code points, and field labels are compared
// after full Unicode lower-casing (ICU's, independent of the locale: "İ" becomes "i̇", two code
// points, as the Unicode tables say).

#include <cstddef>
#include <string>
#include <string_view>

namespace zo::ledger {

// The number of code points of UTF-8 text (a character outside the Basic Multilingual Plane
// counts once).
std::size_t code_point_count(std::string_view text);

std::string lower_case(std::string_view text);

}  // namespace zo::ledger
