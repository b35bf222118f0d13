#pragma once
// A decoded CBOR data item. Maps keep their entries in the order they were read or built;
// the canonical writer sorts them when it encodes.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace qvd::cbor {

class Value;
using Bytes = std::vector<std::uint8_t>;
using Array = std::vector<Value>;
using Map = std::vector<std::pair<Value, Value>>;

struct Unsigned {  // major type 0
  std::uint64_t value = 0;
  bool operator==(const Unsigned&) const = default;
};
struct Negative {  // major type 1: the value is -1 - argument
  std::uint64_t argument = 0;
  bool operator==(const Negative&) const = default;
};
struct Tagged {  // major type 6
  std::uint64_t tag = 0;
  std::shared_ptr<const Value> item;
  bool operator==(const Tagged& other) const;
};
struct Simple {  // major type 7 simple values other than false, true, null and undefined
  std::uint8_t value = 0;
  bool operator==(const Simple&) const = default;
};
struct Undefined {
  bool operator==(const Undefined&) const = default;
};
struct Null {
  bool operator==(const Null&) const = default;
};

enum class Type { Unsigned, Negative, Bytes, Text, Array, Map, Tagged, Bool, Null, Undefined, Simple, Float };

class Value {
 public:
  using Storage = std::variant<Unsigned, Negative, Bytes, std::string, Array, Map, Tagged, bool, Null,
                               Undefined, Simple, double>;

  Value() : storage_(Null{}) {}
  Value(Storage storage) : storage_(std::move(storage)) {}

  static Value integer(std::int64_t value);
  static Value bytes(Bytes value) { return Value(Storage(std::move(value))); }
  static Value bytes(const std::uint8_t* data, std::size_t size) { return bytes(Bytes(data, data + size)); }
  static Value text(std::string value) { return Value(Storage(std::move(value))); }
  static Value array(Array value) { return Value(Storage(std::move(value))); }
  static Value map(Map value) { return Value(Storage(std::move(value))); }
  static Value boolean(bool value) { return Value(Storage(value)); }
  static Value null() { return Value(Storage(Null{})); }

  Type type() const { return static_cast<Type>(storage_.index()); }
  const Storage& storage() const { return storage_; }

  bool is_integer() const { return type() == Type::Unsigned || type() == Type::Negative; }
  // The integer's value when it fits a signed 64-bit number.
  std::optional<std::int64_t> as_int() const;
  // The integer's value when it is unsigned (major type 0).
  std::optional<std::uint64_t> as_uint() const;
  const Bytes* as_bytes() const { return std::get_if<Bytes>(&storage_); }
  const std::string* as_text() const { return std::get_if<std::string>(&storage_); }
  const Array* as_array() const { return std::get_if<Array>(&storage_); }
  const Map* as_map() const { return std::get_if<Map>(&storage_); }
  std::optional<bool> as_bool() const;

  // Map lookup by integer or text key; nullptr when this is not a map or the key is absent.
  const Value* find(std::int64_t key) const;
  const Value* find(std::string_view key) const;

  bool operator==(const Value& other) const { return storage_ == other.storage_; }

 private:
  Storage storage_;
};

}  // namespace qvd::cbor
