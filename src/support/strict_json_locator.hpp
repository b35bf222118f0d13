#pragma once
// Where in a strict_json::Document's text an event happened, found by reading the text again:
// the document keeps no positions, so only a failure pays for placing itself. Each answer is a
// byte offset, the number of bytes read when the event showed.

#include <cstddef>
#include <string_view>

#include "support/strict_json.hpp"

namespace zo::strict_json {

// Just after the value at `at` (after the object's closing brace when `at` names one); the
// text's end when there is no such value.
std::size_t locate_end_of_value(std::string_view text, const Pointer& at);

// Just after the second naming of `name` in the object at `object`; the text's end when the
// name is not repeated there.
std::size_t locate_repeated_name(std::string_view text, const Pointer& object, std::string_view name);

// Just after the first container that opens deeper than `max_depth`.
std::size_t locate_too_deep(std::string_view text, std::size_t max_depth);

}  // namespace zo::strict_json
