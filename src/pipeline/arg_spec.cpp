#include "pipeline/arg_spec.hpp"

#include <fmt/format.h>

namespace zo::pipeline {

std::string_view contract_type_name(ArgType type) {
  switch (type) {
    case ArgType::string:
      return "string";
    case ArgType::boolean:
      return "boolean";
    case ArgType::integer:
      return "integer";
    case ArgType::string_list:
      return "string[]";
    case ArgType::object:
      return "object";
  }
  return "object";
}

std::string expected_value(const ArgSpec& arg) {
  switch (arg.type) {
    case ArgType::string:
      return "a string";
    case ArgType::boolean:
      return "a boolean";
    case ArgType::integer:
      return fmt::format("an integer from {} to {}", arg.min, arg.max);
    case ArgType::string_list:
      return "a list of strings";
    case ArgType::object:
      break;
  }
  return std::string(arg.shape);
}

}  // namespace zo::pipeline
