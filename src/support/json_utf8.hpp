#pragma once
// Whether a JSON value can be written as JSON text: nlohmann's writer refuses text that is not
// UTF-8, and finding that out by writing a large answer costs as much as the writing itself.

#include "qvd/json.hpp"

namespace zo::support {

// True when every string value and every member name in `value`, at any depth, is well-formed
// UTF-8, exactly the texts nlohmann's writer accepts without error. Works without recursion.
bool holds_only_valid_utf8(const qvd::Json& value);

}  // namespace zo::support
