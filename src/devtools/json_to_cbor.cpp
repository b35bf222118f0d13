/*
 * Encodes a JSON value as CBOR by walking it once and appending to a single buffer. Containers
 * write a head with their count and then their contents; integers and text are written straight
 * from heads, while floats, booleans and null go through the library's encoder. For example,
 * {"a":1} becomes the bytes a1 61 61 01.
 */
#include "devtools/json_to_cbor.hpp"

#include "qvd/cbor/writer.hpp"

namespace zo::devtools {
namespace {

void append_value(qvd::cbor::Bytes& out, const nlohmann::json& value);

void append_scalar(qvd::cbor::Bytes& out, const qvd::cbor::Value& value) {
  const qvd::cbor::Bytes encoded = qvd::cbor::encode(value);
  out.insert(out.end(), encoded.begin(), encoded.end());
}

void append_text(qvd::cbor::Bytes& out, const std::string& text) {
  // The head counts bytes, not characters, as CBOR requires: "é" in UTF-8 has length 2.
  qvd::cbor::append_head(out, qvd::cbor::kTextString, text.size());
  out.insert(out.end(), text.begin(), text.end());
}

void append_value(qvd::cbor::Bytes& out, const nlohmann::json& value) {
  using Kind = nlohmann::json::value_t;
  switch (value.type()) {
    case Kind::object:
      // The count is written ahead of the entries, so each member must append exactly one name and
      // one value.
      qvd::cbor::append_head(out, qvd::cbor::kMap, value.size());
      for (const auto& [name, member] : value.items()) {
        append_text(out, name);
        append_value(out, member);
      }
      return;
    case Kind::array:
      qvd::cbor::append_head(out, qvd::cbor::kArray, value.size());
      for (const auto& element : value) append_value(out, element);
      return;
    case Kind::string:
      append_text(out, value.get_ref<const std::string&>());
      return;
    case Kind::number_unsigned:
      qvd::cbor::append_head(out, qvd::cbor::kUnsigned, value.get<std::uint64_t>());
      return;
    case Kind::number_integer: {
      const auto number = value.get<std::int64_t>();
      // The signed kind can also hold a value that is not negative, for instance one built from a
      // C++ int, and CBOR gives that the unsigned type.
      if (number >= 0) {
        qvd::cbor::append_head(out, qvd::cbor::kUnsigned, static_cast<std::uint64_t>(number));
      } else {
        // CBOR stores a negative n as -1 - n, so -1 becomes 0 and -500 becomes 499. Adding 1
        // before negating keeps the lowest 64-bit value from overflowing.
        qvd::cbor::append_head(out, qvd::cbor::kNegative, static_cast<std::uint64_t>(-(number + 1)));
      }
      return;
    }
    case Kind::number_float:
      append_scalar(out, qvd::cbor::Value(qvd::cbor::Value::Storage(std::in_place_type<double>, value.get<double>())));
      return;
    case Kind::boolean:
      append_scalar(out, qvd::cbor::Value::boolean(value.get<bool>()));
      return;
    default:
      append_scalar(out, qvd::cbor::Value::null());
  }
}

}  // namespace

qvd::cbor::Bytes json_to_cbor(const nlohmann::json& value) {
  qvd::cbor::Bytes out;
  append_value(out, value);
  return out;
}

}  // namespace zo::devtools
