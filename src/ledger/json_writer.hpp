#pragma once
// The ledger's own JSON writer. nlohmann's writes 1e16 as "1e+16" and cannot lay a document out
// the way the ledger's files are laid out; this one writes:
//   - pretty: two spaces of indentation per level, the opening bracket ending its line, one
//     member or element per line, ": " between a name and its value, "[]" and "{}" for empty
//     containers, and no line end after the last bracket; compact: no white space at all;
//   - strings with the quotation mark and the backslash escaped, the control characters
//     U+0000 to U+001F as \b \t \n \f \r or \u00xx (lower-case hexadecimal), everything else
//     (non-ASCII, DEL) as it is;
//   - integers that were read as integers (signed or unsigned 64-bit) with their digits, and
//     every other number by json_float_text (number_text.hpp);
//   - members in the order the value holds them.

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "qvd/json.hpp"
#include "qvd/result.hpp"

namespace zo::ledger {

enum class JsonLayout { compact, pretty };

// Fails only on what JSON cannot hold: a string that is not UTF-8 ("invalid UTF-8 in a
// string") or a byte string.
template <class JsonType>
qvd::Result<std::string> write_json(const JsonType& value, JsonLayout layout);

// The same, appended to `out` as the value of a member or element at nesting level `depth`
// (the root being at 0); on failure `out` holds part of the value.
template <class JsonType>
qvd::Result<void> append_json(std::string& out, const JsonType& value, JsonLayout layout, std::size_t depth);

// A text as a JSON string (valid UTF-8 or not: the caller checks).
void append_json_string(std::string& out, std::string_view text);

extern template qvd::Result<std::string> write_json<qvd::Json>(const qvd::Json&, JsonLayout);
extern template qvd::Result<std::string> write_json<nlohmann::json>(const nlohmann::json&, JsonLayout);
extern template qvd::Result<void> append_json<nlohmann::json>(std::string&, const nlohmann::json&, JsonLayout,
                                                              std::size_t);

}  // namespace zo::ledger
