#pragma once
// What a command declares of one argument: its camelCase name, its JSON type, whether it may be
// missing, its range (integers), whether it is a secret (a PIN or a password), and for objects
// what the rejection text says is expected. The front end's contract lists these, and the
// command's body reads exactly these, in this order (CommandArgs records what it reads).

#include <cstdint>
#include <string>
#include <string_view>

namespace zo::pipeline {

enum class ArgType { string, boolean, integer, string_list, object };

struct ArgSpec {
  std::string_view name;
  ArgType type = ArgType::string;
  bool required = true;
  bool secret = false;
  std::int64_t min = 0;  // integers
  std::int64_t max = 0;
  std::string_view shape = {};  // objects: "struct LedgerTemplate", "an object", …

  bool operator==(const ArgSpec&) const = default;
};

// The type as the contract names it: "string", "boolean", "integer", "string[]" or "object".
std::string_view contract_type_name(ArgType type);

// What a value of the argument must be, as rejection texts say it: "a string", "a boolean",
// "an integer from 0 to 255", "a list of strings", or an object's shape.
std::string expected_value(const ArgSpec& arg);

// One declaration for each way CommandArgs reads an argument.
namespace arg {

constexpr ArgSpec text(std::string_view name) { return {.name = name}; }
constexpr ArgSpec optional_text(std::string_view name) { return {.name = name, .required = false}; }
constexpr ArgSpec secret(std::string_view name) { return {.name = name, .secret = true}; }
constexpr ArgSpec optional_secret(std::string_view name) { return {.name = name, .required = false, .secret = true}; }
constexpr ArgSpec boolean(std::string_view name) { return {.name = name, .type = ArgType::boolean}; }
constexpr ArgSpec optional_boolean(std::string_view name) {
  return {.name = name, .type = ArgType::boolean, .required = false};
}
constexpr ArgSpec byte(std::string_view name) { return {.name = name, .type = ArgType::integer, .min = 0, .max = 255}; }
constexpr ArgSpec text_list(std::string_view name) { return {.name = name, .type = ArgType::string_list}; }
// A JSON object read member by member elsewhere; `shape` names it ("struct LedgerTemplate").
constexpr ArgSpec record(std::string_view name, std::string_view shape) {
  return {.name = name, .type = ArgType::object, .shape = shape};
}
constexpr ArgSpec optional_object(std::string_view name) {
  return {.name = name, .type = ArgType::object, .required = false, .shape = "an object"};
}
// Any JSON value, checked against `shape` by the body's own reading.
constexpr ArgSpec optional_value(std::string_view name, std::string_view shape) {
  return {.name = name, .type = ArgType::object, .required = false, .shape = shape};
}

}  // namespace arg
}  // namespace zo::pipeline
