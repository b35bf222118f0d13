/*
 * Walks a JSON value with a list of pending parts in place of recursion, so deep nesting uses heap
 * memory and not the call stack.
 */
#include "support/json_utf8.hpp"

#include <string>
#include <vector>

#include "qvd/text.hpp"

namespace zo::support {

bool holds_only_valid_utf8(const qvd::Json& value) {
  // The pointers lead into `value` itself, which must stay unchanged during the walk.
  std::vector<const qvd::Json*> pending{&value};
  while (!pending.empty()) {
    const qvd::Json& next = *pending.back();
    pending.pop_back();
    if (next.is_string() && !qvd::is_valid_utf8(next.get_ref<const std::string&>())) return false;
    if (next.is_object()) {
      for (const auto& [name, member] : next.get_ref<const qvd::Json::object_t&>()) {
        if (!qvd::is_valid_utf8(name)) return false;
        pending.push_back(&member);
      }
    } else if (next.is_array()) {
      for (const qvd::Json& element : next) pending.push_back(&element);
    }
  }
  return true;
}

}  // namespace zo::support
