#pragma once
// The scalar tokens of JSON text (strings, numbers, true, false, null) for the bounded reader.
// Each reads at `at` and, when it succeeds, moves `at` just past the token.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "platform/bounded_json.hpp"
#include "qvd/json.hpp"

namespace zo::platform {

// The string whose text begins at `at` (just past its opening quote) decoded into `out`, which
// is reserved once at the length of the raw text (escapes only shorten) and never grows after,
// so that no half-written copy of a secret is left in a freed buffer. Refused: a control
// character, an unknown escape, a \u escape of a lone surrogate, no closing quote.
std::optional<JsonFault> read_json_string(std::string_view text, std::size_t& at, std::string& out);

// A number as nlohmann reads it: an integer is signed when negative, unsigned otherwise, and a
// double when it fits neither; one beyond the range of a double is refused.
std::variant<qvd::Json, JsonFault> read_json_number(std::string_view text, std::size_t& at);

// true, false or null.
std::variant<qvd::Json, JsonFault> read_json_literal(std::string_view text, std::size_t& at);

}  // namespace zo::platform
