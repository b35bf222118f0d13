#pragma once
// Answers keep their members in the order each record defines.

#include <optional>

#include <nlohmann/json.hpp>

namespace qvd {

using Json = nlohmann::ordered_json;

// The value, or null for none: answers list every member, set or not.
template <class T>
Json or_null(const std::optional<T>& value) {
  return value ? Json(*value) : Json(nullptr);
}

}  // namespace qvd
