#pragma once
// JSON that the developer tools handle as a value rather than a record (a JWT's header and
// payload, the converter's input and output): objects keep their members sorted by name in
// byte order, and a name given twice keeps its last value.

#include <string_view>

#include <nlohmann/json.hpp>

#include "qvd/json.hpp"
#include "qvd/result.hpp"

namespace zo::devtools {

// Nesting deeper than this is refused.
inline constexpr std::size_t kJsonValueDepth = 128;

// Exactly one JSON value, white space around it allowed. The failure is the reader's detail
// alone: Error("{description}", line: {line}, column: {column}).
qvd::Result<nlohmann::json> read_json_value(std::string_view text);

// The value as an answer, its members still in name order.
qvd::Json to_answer(const nlohmann::json& value);

}  // namespace zo::devtools
