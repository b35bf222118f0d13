/*
 * Moves JSON between text, a name-sorted value and the answer type. Reading parses under a depth
 * limit and gives the reader's fault as text, leaving any lead-in to the caller. Converting
 * rebuilds the value recursively, node by node.
 */
#include "devtools/json_values.hpp"

#include <variant>

#include "devtools/error_forms.hpp"
#include "support/strict_json.hpp"

namespace zo::devtools {

qvd::Result<nlohmann::json> read_json_value(std::string_view text) {
  auto read = strict_json::Document<nlohmann::json>::read(text, kJsonValueDepth);
  if (const auto* fault = std::get_if<strict_json::ParseFault>(&read)) return qvd::fail(json_error_form(*fault));
  // Moves the root out of the parsed document, which is a local and ends here.
  return std::move(std::get<0>(read).root());
}

qvd::Json to_answer(const nlohmann::json& value) {
  if (value.is_object()) {
    qvd::Json object = qvd::Json::object();
    for (const auto& [name, member] : value.items()) object.emplace(name, to_answer(member));
    return object;
  }
  if (value.is_array()) {
    qvd::Json array = qvd::Json::array();
    for (const auto& element : value) array.push_back(to_answer(element));
    return array;
  }
  // Each number kind keeps its own C++ type. Passing all of them through double would round large
  // integers: 9007199254740993 would become 9007199254740992.
  switch (value.type()) {
    case nlohmann::json::value_t::number_unsigned:
      return value.get<std::uint64_t>();
    case nlohmann::json::value_t::number_integer:
      return value.get<std::int64_t>();
    case nlohmann::json::value_t::number_float:
      return value.get<double>();
    case nlohmann::json::value_t::string:
      return value.get<std::string>();
    case nlohmann::json::value_t::boolean:
      return value.get<bool>();
    default:
      return nullptr;
  }
}

}  // namespace zo::devtools
