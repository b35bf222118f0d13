#pragma once
// Reading typed values out of JSON the page or the device service sent. A value that does not
// fit fails with a reason that names the JSON type found and the type expected, never the value
// itself: the value can be a PIN or a password.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "qvd/json.hpp"
#include "qvd/result.hpp"

namespace zo::json_read {

// "null", "boolean", "integer", "floating-point number", "string", "array" or "object".
std::string_view kind_name(const qvd::Json& value);

// "invalid type: {kind of value}, expected {expected}".
std::string invalid_type(const qvd::Json& value, std::string_view expected);

qvd::Result<std::string> text(const qvd::Json& value);
qvd::Result<bool> boolean(const qvd::Json& value);
// An integer from `min` to `max`; a fractional number is of the wrong type, whatever its value.
qvd::Result<std::int64_t> integer(const qvd::Json& value, std::int64_t min, std::int64_t max);
// An integer from 0 to `max`, which may lie beyond the signed 64-bit range.
qvd::Result<std::uint64_t> unsigned_integer(const qvd::Json& value, std::uint64_t max);
qvd::Result<std::vector<std::string>> text_list(const qvd::Json& value);
// A JSON object, kept as it is; `expected` names it in the reason ("struct LedgerTemplate").
qvd::Result<qvd::Json> object(const qvd::Json& value, std::string_view expected);
// A JSON array, kept as it is.
qvd::Result<qvd::Json> array(const qvd::Json& value);

// The member `field` of an object, read with `read` (one of the readers above, or a record's);
// fails with "missing field `{field}`" or "field `{field}`: {reason}".
template <class Read>
auto member(const qvd::Json& object, std::string_view field, Read read) -> decltype(read(object)) {
  const auto found = object.find(field);
  if (found == object.end()) return qvd::fail("missing field `" + std::string(field) + "`");
  auto value = read(*found);
  if (!value) return qvd::fail("field `" + std::string(field) + "`: " + value.error());
  return value;
}

}  // namespace zo::json_read
