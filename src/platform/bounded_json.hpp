#pragma once
// JSON text from the page, read into a DOM without recursion and with bounded nesting, so that
// no message can exhaust the stack of the thread that reads, copies or frees it.
//
// The page's messages carry PINs and passwords, so this reader is our own rather than
// nlohmann's: nlohmann's lexer keeps the raw text of each token in a buffer of its own and
// quotes the last tokens in its error texts, and its ordered objects copy their members'
// values whenever they grow; none of these copies can be wiped. Here each string is decoded
// straight into the DOM's own string, allocated once at its final size, an object's storage is
// sized once when it closes, and nothing else holds a copy; a failed read wipes what it had
// built. The DOM is the one nlohmann's parser builds (a repeated member keeps its first place
// and its last value; an integer is signed when negative, unsigned otherwise, and a double when
// it fits neither), also in time for objects of millions of members, which nlohmann's ordered
// objects take in quadratic time.

#include <cstddef>
#include <string_view>
#include <variant>

#include "qvd/json.hpp"

namespace zo::platform {

enum class JsonFault {
  invalid_json,    // not one JSON value with nothing but white space around it (a NUL byte or a
                   // byte-order mark included, and numbers beyond the range of a double)
  lone_surrogate,  // a \u escape of one half of a UTF-16 surrogate pair without the other half
  too_deep,        // arrays and objects nested deeper than the limit
};

// The value of `text`, or why it is not one. `text` is taken to be valid UTF-8.
std::variant<qvd::Json, JsonFault> read_bounded_json(std::string_view text, std::size_t max_depth);

}  // namespace zo::platform
