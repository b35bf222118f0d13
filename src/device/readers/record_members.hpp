#pragma once
// Reading the members of a record the device service answered. A member of another name is
// skipped; a required member must be there and of its kind; an optional one may be missing or
// null; a number must fit its member's type. A message names the member, never its value.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "qvd/json.hpp"
#include "qvd/result.hpp"
#include "support/json_read.hpp"

namespace zo::device::readers {

// "missing field `{field}`".
qvd::Failure missing_field(std::string_view field);
// "field `{field}`: {reason}".
qvd::Failure in_field(std::string_view field, const std::string& reason);

// A required member, read with `read`.
template <class Read>
auto required(const qvd::Json& record, std::string_view field, Read read) -> decltype(read(record)) {
  const auto found = record.find(field);
  if (found == record.end()) return missing_field(field);
  auto value = read(*found);
  if (!value) return in_field(field, value.error());
  return value;
}

// An integer within the whole range of `Int`.
template <class Int>
qvd::Result<Int> whole_number(const qvd::Json& value) {
  if constexpr (std::is_unsigned_v<Int>) {
    auto number = json_read::unsigned_integer(value, std::numeric_limits<Int>::max());
    if (!number) return number.failure();
    return static_cast<Int>(*number);
  } else {
    auto number = json_read::integer(value, std::numeric_limits<Int>::min(), std::numeric_limits<Int>::max());
    if (!number) return number.failure();
    return static_cast<Int>(*number);
  }
}

// A value of a record member's type: a boolean, a text, a list of texts or an integer.
template <class T>
qvd::Result<T> member_value(const qvd::Json& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return json_read::boolean(value);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return json_read::text(value);
  } else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
    return json_read::text_list(value);
  } else {
    static_assert(std::is_integral_v<T>, "a record member is a boolean, a text, a list of texts or an integer");
    return whole_number<T>(value);
  }
}

// A required member of type `T`.
template <class T>
qvd::Result<T> required_member(const qvd::Json& record, std::string_view field) {
  return required(record, field, member_value<T>);
}

// A member of type `T` that may be missing or null (none).
template <class T>
qvd::Result<std::optional<T>> optional_member(const qvd::Json& record, std::string_view field) {
  const auto found = record.find(field);
  if (found == record.end() || found->is_null()) return std::optional<T>();
  qvd::Result<T> value = member_value<T>(*found);
  if (!value) return in_field(field, value.error());
  return std::optional<T>(std::move(*value));
}

namespace detail {
template <class T>
struct Optional : std::false_type {};
template <class T>
struct Optional<std::optional<T>> : std::true_type {};
}  // namespace detail

// A member of the type of its field: optional for a std::optional field, else required.
template <class Field>
qvd::Result<Field> read_member(const qvd::Json& record, std::string_view field) {
  if constexpr (detail::Optional<Field>::value) {
    return optional_member<typename Field::value_type>(record, field);
  } else {
    return required_member<Field>(record, field);
  }
}

// Reads every member `visit` names into a `Record`, each with `read_field<Field>(reply, name)`.
// `record_name` names the record when the reply is not an object ("struct DeviceInfoDto").
template <class Record, class Visit, class ReadField>
qvd::Result<Record> read_record_with(const qvd::Json& reply, std::string_view record_name, Visit visit,
                                     ReadField read_field) {
  if (!reply.is_object()) return qvd::fail(json_read::invalid_type(reply, record_name));
  Record record;
  std::optional<qvd::Failure> failure;
  visit(record, [&](std::string_view name, auto& field) {
    if (failure) return;
    using Field = std::decay_t<decltype(field)>;
    auto value = read_field.template operator()<Field>(reply, name);
    if (value) {
      field = std::move(*value);
    } else {
      failure = value.failure();
    }
  });
  if (failure) return std::move(*failure);
  return record;
}

// Reads every member `visit` names into a `Record`. `visit(record, member)` calls
// member(name, field) for each member in order; a std::optional field is an optional member.
template <class Record, class Visit>
qvd::Result<Record> read_record(const qvd::Json& reply, std::string_view record_name, Visit visit) {
  return read_record_with<Record>(reply, record_name, visit,
                                  []<class Field>(const qvd::Json& record, std::string_view name) {
                                    return read_member<Field>(record, name);
                                  });
}

// Writes every member `visit` names, in its order; an optional member without a value as null.
template <class Record, class Visit>
qvd::Json write_record(const Record& record, Visit visit) {
  qvd::Json out = qvd::Json::object();
  visit(record, [&](std::string_view name, const auto& field) {
    using Field = std::decay_t<decltype(field)>;
    if constexpr (detail::Optional<Field>::value) {
      out[std::string(name)] = qvd::or_null(field);
    } else {
      out[std::string(name)] = field;
    }
  });
  return out;
}

// Each element of a JSON array, read with `read`; a message names the element's index.
template <class T, class Read>
qvd::Result<std::vector<T>> each_element(const qvd::Json& reply, Read read) {
  if (!reply.is_array()) return qvd::fail(json_read::invalid_type(reply, "a sequence"));
  std::vector<T> values;
  values.reserve(reply.size());
  for (std::size_t index = 0; index < reply.size(); ++index) {
    qvd::Result<T> value = read(reply[index]);
    if (!value) return qvd::fail("at index " + std::to_string(index) + ": " + value.error());
    values.push_back(std::move(*value));
  }
  return values;
}

}  // namespace zo::device::readers
