#pragma once
// Small builders shared by the CBOR tests: hexadecimal in and out, and terse value builders.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "qvd/cbor/value.hpp"

namespace qvd::cbor::testing {

inline Bytes from_hex(std::string_view hex) {
  auto nibble = [](char c) -> std::uint8_t {
    if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<std::uint8_t>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
    throw std::invalid_argument("not a hex digit in test data");
  };
  Bytes out;
  std::uint8_t high = 0;
  bool have_high = false;
  for (const char c : hex) {
    if (c == ' ') continue;
    if (have_high) {
      out.push_back(static_cast<std::uint8_t>((high << 4) | nibble(c)));
    } else {
      high = nibble(c);
    }
    have_high = !have_high;
  }
  if (have_high) throw std::invalid_argument("odd number of hex digits in test data");
  return out;
}

inline std::string to_hex(const Bytes& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (const std::uint8_t byte : bytes) {
    out.push_back(kDigits[byte >> 4]);
    out.push_back(kDigits[byte & 0xf]);
  }
  return out;
}

inline Value uint_value(std::uint64_t value) { return Value(Unsigned{value}); }
inline Value negative_value(std::uint64_t argument) { return Value(Negative{argument}); }
inline Value int_value(std::int64_t value) { return Value::integer(value); }
inline Value text_value(std::string value) { return Value::text(std::move(value)); }
inline Value bytes_value(std::string_view hex) { return Value::bytes(from_hex(hex)); }
inline Value float_value(double value) { return Value(Value::Storage(std::in_place_type<double>, value)); }
inline Value tagged_value(std::uint64_t tag, Value item) {
  return Value(Tagged{tag, std::make_shared<const Value>(std::move(item))});
}

}  // namespace qvd::cbor::testing
