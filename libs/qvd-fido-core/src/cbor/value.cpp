/*
 * Builds CBOR integers from signed 64-bit numbers, reads scalars back out of storage_, and looks
 * up map entries by integer or text key. A value of another type is an ordinary outcome: the
 * readers answer nullopt and the lookups nullptr.
 */
#include "qvd/cbor/value.hpp"

#include <limits>

namespace qvd::cbor {

bool Tagged::operator==(const Tagged& other) const {
  if (tag != other.tag) return false;
  // Reached with at least one empty item, so this holds only when both are empty; filled items are
  // compared by content below.
  if (!item || !other.item) return item == other.item;
  return *item == *other.item;
}

Value Value::integer(std::int64_t value) {
  if (value >= 0) return Value(Storage(Unsigned{static_cast<std::uint64_t>(value)}));
  // -1 - value cannot overflow for a negative value.
  return Value(Storage(Negative{static_cast<std::uint64_t>(-1 - value)}));
}

std::optional<std::int64_t> Value::as_int() const {
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (const auto* number = std::get_if<Unsigned>(&storage_)) {
    if (number->value > kMax) return std::nullopt;
    return static_cast<std::int64_t>(number->value);
  }
  if (const auto* number = std::get_if<Negative>(&storage_)) {
    // The limit itself gives exactly -2^63; one more would not fit an int64.
    if (number->argument > kMax) return std::nullopt;
    return -1 - static_cast<std::int64_t>(number->argument);
  }
  return std::nullopt;
}

std::optional<std::uint64_t> Value::as_uint() const {
  if (const auto* number = std::get_if<Unsigned>(&storage_)) return number->value;
  return std::nullopt;
}

std::optional<bool> Value::as_bool() const {
  if (const auto* flag = std::get_if<bool>(&storage_)) return *flag;
  return std::nullopt;
}

const Value* Value::find(std::int64_t key) const {
  const Map* entries = as_map();
  if (entries == nullptr) return nullptr;
  for (const auto& [entry_key, entry_value] : *entries) {
    // An empty as_int() never equals a number, so keys of other types are passed over. The first
    // match wins.
    if (entry_key.as_int() == key) return &entry_value;
  }
  return nullptr;
}

const Value* Value::find(std::string_view key) const {
  const Map* entries = as_map();
  if (entries == nullptr) return nullptr;
  for (const auto& [entry_key, entry_value] : *entries) {
    const std::string* text = entry_key.as_text();
    if (text != nullptr && *text == key) return &entry_value;
  }
  return nullptr;
}

}  // namespace qvd::cbor
