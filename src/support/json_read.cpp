/*
 * Checks the JSON type of a value before reading it, and answers either the typed value or a
 * reason built from kind_name and the expected type. The number readers add a second kind of
 * failure, for an integer outside its range. As each reader takes the value first, it can be
 * handed to the header's member function, which puts the field's name before the reason.
 */
#include "support/json_read.hpp"

#include <fmt/format.h>

namespace zo::json_read {

std::string_view kind_name(const qvd::Json& value) {
  switch (value.type()) {
    case qvd::Json::value_t::null:
      return "null";
    case qvd::Json::value_t::boolean:
      return "boolean";
    case qvd::Json::value_t::number_integer:
    case qvd::Json::value_t::number_unsigned:
      return "integer";
    case qvd::Json::value_t::number_float:
      return "floating-point number";
    case qvd::Json::value_t::string:
      return "string";
    case qvd::Json::value_t::array:
      return "array";
    case qvd::Json::value_t::object:
      return "object";
    case qvd::Json::value_t::binary:
      return "byte string";
    case qvd::Json::value_t::discarded:
      break;
  }
  // Reached for a discarded value, the mark of a failed parse.
  return "nothing";
}

std::string invalid_type(const qvd::Json& value, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", kind_name(value), expected);
}

qvd::Result<std::string> text(const qvd::Json& value) {
  if (!value.is_string()) return qvd::fail(invalid_type(value, "a string"));
  return value.get_ref<const std::string&>();
}

qvd::Result<bool> boolean(const qvd::Json& value) {
  if (!value.is_boolean()) return qvd::fail(invalid_type(value, "a boolean"));
  return value.get<bool>();
}

qvd::Result<std::int64_t> integer(const qvd::Json& value, std::int64_t min, std::int64_t max) {
  const std::string expected = fmt::format("an integer from {} to {}", min, max);
  // Asked first because is_number_integer is true for unsigned numbers too.
  if (value.is_number_unsigned()) {
    // Compared as unsigned: a value above the signed range is out of range, not wrapped.
    const auto number = value.get<std::uint64_t>();
    // A negative `max` needs its own test: cast to unsigned, -1 would become the largest number
    // and let everything through.
    if (max < 0 || number > static_cast<std::uint64_t>(max)) {
      return qvd::fail("invalid value: integer out of range, expected " + expected);
    }
    // Cannot overflow, as the number is at most `max` by now.
    const auto in_range = static_cast<std::int64_t>(number);
    if (in_range < min) return qvd::fail("invalid value: integer out of range, expected " + expected);
    return in_range;
  }
  if (value.is_number_integer()) {
    const auto number = value.get<std::int64_t>();
    if (number < min || number > max) return qvd::fail("invalid value: integer out of range, expected " + expected);
    return number;
  }
  return qvd::fail(invalid_type(value, expected));
}

qvd::Result<std::uint64_t> unsigned_integer(const qvd::Json& value, std::uint64_t max) {
  const std::string expected = fmt::format("an integer from 0 to {}", max);
  if (!value.is_number_integer()) return qvd::fail(invalid_type(value, expected));
  // A number beyond the signed range is only held unsigned; one held signed may be negative.
  const bool negative = !value.is_number_unsigned() && value.get<std::int64_t>() < 0;
  // The sign is tested first because -1 read as unsigned is 18446744073709551615, which a large
  // enough `max` would accept.
  if (negative || value.get<std::uint64_t>() > max) {
    return qvd::fail("invalid value: integer out of range, expected " + expected);
  }
  return value.get<std::uint64_t>();
}

qvd::Result<std::vector<std::string>> text_list(const qvd::Json& value) {
  if (!value.is_array()) return qvd::fail(invalid_type(value, "a list of strings"));
  std::vector<std::string> texts;
  texts.reserve(value.size());
  for (std::size_t index = 0; index < value.size(); ++index) {
    const qvd::Json& element = value[index];
    if (!element.is_string()) {
      // The first element of another type ends the reading, and the index counts from 0: ["a", 5]
      // fails with "invalid type at index 1: integer, expected a string".
      return qvd::fail(fmt::format("invalid type at index {}: {}, expected a string", index, kind_name(element)));
    }
    texts.push_back(element.get<std::string>());
  }
  return texts;
}

qvd::Result<qvd::Json> object(const qvd::Json& value, std::string_view expected) {
  if (!value.is_object()) return qvd::fail(invalid_type(value, expected));
  // Answers a copy of the whole object, which stays valid when `value` is gone.
  return value;
}

qvd::Result<qvd::Json> array(const qvd::Json& value) {
  if (!value.is_array()) return qvd::fail(invalid_type(value, "a sequence"));
  return value;
}

}  // namespace zo::json_read
