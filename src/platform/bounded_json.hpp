#pragma once
// JSON text from the page, read into a DOM without recursion and with bounded nesting, so that
// no message can exhaust the stack of the thread that reads, copies or frees it. The parser's
// own string buffer is wiped after each string it held: a PIN passes through it.

#include <cstddef>
#include <string_view>
#include <variant>

#include "qvd/json.hpp"

namespace zo::platform {

enum class JsonFault {
  invalid_json,    // not one JSON value with nothing but white space after it (a NUL byte included)
  lone_surrogate,  // a \u escape of one half of a UTF-16 surrogate pair without the other half
  too_deep,        // arrays and objects nested deeper than the limit
};

// The value of `text`, or why it is not one. `text` is taken to be valid UTF-8.
std::variant<qvd::Json, JsonFault> read_bounded_json(std::string_view text, std::size_t max_depth);

}  // namespace zo::platform
