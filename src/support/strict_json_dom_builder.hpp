#pragma once
// The first and only full reading of a strict_json::Document's text: the DOM as nlohmann's own
// builder makes it, except that a repeated member is noted (with the object's pointer) before
// its new value replaces the old one, and nesting is bounded. Positions are not kept here; the
// locator (strict_json_locator.hpp) finds them again for a failure.

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "support/strict_json.hpp"

namespace zo::strict_json {

template <class JsonType>
struct BuiltDom {
  JsonType root;
  // In text order; usually empty.
  std::vector<RepeatedMember> repeated;
};

// Why a text gave no DOM.
struct DomFault {
  enum class Kind { too_deep, malformed };
  Kind kind;
  // For malformed JSON: the bytes read when the fault showed, and nlohmann's reason without
  // the position it words in its own form.
  std::size_t offset = 0;
  std::string reason;
};

// Instantiated for qvd::Json and nlohmann::json.
template <class JsonType>
std::variant<BuiltDom<JsonType>, DomFault> build_dom(std::string_view text, std::size_t max_depth);

}  // namespace zo::strict_json
