#pragma once
// How the key reads the CBOR of a request: its own small decoder, written apart from the core's
// strict reader so that the two sides check each other. It takes what CTAP requires a key to take
// (definite lengths, integer map keys in any order) and keeps text strings as the bytes received.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "qvd/cbor/value.hpp"

namespace softkey {

using Bytes = std::vector<std::uint8_t>;

// The whole input as one data item; std::nullopt when it is not well-formed CBOR or has bytes
// after the item.
std::optional<qvd::cbor::Value> read_cbor(std::span<const std::uint8_t> input);

// The bytes of the value stored under `key` in the map that `map_bytes` encodes, exactly as
// received (a signature over request members is checked against these).
std::optional<std::span<const std::uint8_t>> raw_member(std::span<const std::uint8_t> map_bytes, std::int64_t key);

// A request's parameters as the map they must be, or the status a key answers instead:
// CTAP2_ERR_INVALID_CBOR when they are not CBOR, CTAP2_ERR_CBOR_UNEXPECTED_TYPE when not a map.
// No parameters at all read as an empty map.
std::variant<qvd::cbor::Value, std::uint8_t> read_parameter_map(std::span<const std::uint8_t> parameters);

// The members of a request's parameter map (or of a map inside it, such as an entity keyed by
// text), read by type. A member of another type than asked for is remembered as
// CTAP2_ERR_CBOR_UNEXPECTED_TYPE and read as absent, so a handler reads all it needs and then
// checks error() once.
class RequestMembers {
 public:
  using Key = std::variant<std::int64_t, std::string_view>;

  explicit RequestMembers(const qvd::cbor::Value& map) : map_(map) {}

  bool has(Key key) const { return find(key) != nullptr; }
  std::optional<std::uint64_t> unsigned_number(Key key);
  std::optional<Bytes> bytes(Key key);
  std::optional<std::string> text(Key key);
  std::optional<bool> boolean(Key key);
  const qvd::cbor::Value* map(Key key);
  const qvd::cbor::Array* array(Key key);

  // 0 when every member read had the type asked for.
  std::uint8_t error() const { return error_; }

 private:
  const qvd::cbor::Value* find(Key key) const;
  const qvd::cbor::Value* typed(Key key, qvd::cbor::Type type);

  const qvd::cbor::Value& map_;
  std::uint8_t error_ = 0;
};

}  // namespace softkey
