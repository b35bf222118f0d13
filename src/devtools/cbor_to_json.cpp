#include "devtools/cbor_to_json.hpp"

#include <cmath>
#include <limits>
#include <string>

#include <fmt/format.h>

#include "devtools/byte_text.hpp"
#include "devtools/devtools_texts.hpp"
#include "devtools/error_forms.hpp"
#include "qvd/cbor/reader.hpp"

namespace zo::devtools {
namespace {

using qvd::cbor::Value;
__extension__ typedef __int128 Wide;
__extension__ typedef unsigned __int128 WideMagnitude;

constexpr WideMagnitude kWideMax = (WideMagnitude{1} << 127) - 1;
constexpr Wide kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr Wide kCborIntegerMin = -(Wide{1} << 64);
constexpr Wide kCborIntegerMax = (Wide{1} << 64) - 1;
constexpr std::size_t kBignumMaxBytes = 16;

std::string big_integer_to_text(Wide value) {
  const bool negative = value < 0;
  WideMagnitude magnitude = negative ? WideMagnitude(-(value + 1)) + 1 : WideMagnitude(value);
  std::string digits;
  do {
    digits.insert(digits.begin(), static_cast<char>('0' + static_cast<int>(magnitude % 10)));
    magnitude /= 10;
  } while (magnitude != 0);
  return negative ? "-" + digits : digits;
}

// What one item reads as where a number is wanted: a CBOR integer, or a bignum short enough
// to be one; nothing for anything else.
struct NumberReading {
  std::optional<Wide> number;
  std::optional<qvd::Failure> failure;  // a bignum beyond the signed 128-bit range
};

NumberReading read_number(const Value& value) {
  if (const auto* unsigned_value = std::get_if<qvd::cbor::Unsigned>(&value.storage())) {
    return {Wide(unsigned_value->value), {}};
  }
  if (const auto* negative = std::get_if<qvd::cbor::Negative>(&value.storage())) {
    return {-1 - Wide(negative->argument), {}};
  }
  const auto* tagged = std::get_if<qvd::cbor::Tagged>(&value.storage());
  if (tagged == nullptr || (tagged->tag != 2 && tagged->tag != 3)) return {};
  const auto* bytes = tagged->item->as_bytes();
  if (bytes == nullptr || bytes->size() > kBignumMaxBytes) return {};
  WideMagnitude magnitude = 0;
  for (const std::uint8_t byte : *bytes) magnitude = (magnitude << 8) | byte;
  if (magnitude > kWideMax) return {{}, qvd::fail(cbor_semantic_form("integer too large"))};
  return {tagged->tag == 2 ? Wide(magnitude) : -1 - Wide(magnitude), {}};
}

// A bignum beyond CBOR's own integers goes back to a tag around its magnitude.
nlohmann::json bignum_tag(std::uint64_t tag, Wide number) {
  WideMagnitude magnitude = number < 0 ? WideMagnitude(-(number + 1)) : WideMagnitude(number);
  ByteString bytes;
  for (; magnitude != 0; magnitude >>= 8) bytes.insert(bytes.begin(), static_cast<std::uint8_t>(magnitude & 0xff));
  return {{"_cborTag", tag}, {"value", lower_hex(bytes)}};
}

nlohmann::json number_to_json(const Value& value, Wide number) {
  if (number < kCborIntegerMin || number > kCborIntegerMax) {
    return bignum_tag(std::get<qvd::cbor::Tagged>(value.storage()).tag, number);
  }
  if (number >= 0) return static_cast<std::uint64_t>(number);
  if (number >= kInt64Min) return static_cast<std::int64_t>(number);
  return big_integer_to_text(number);
}

std::string float_text(double value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  std::string text = fmt::format("{}", value);
  if (text.find_first_of(".e") == std::string::npos) text += ".0";
  return text;
}

std::string structural_text(const Value& value);

std::string joined(const qvd::cbor::Array& items) {
  std::string out;
  for (const Value& item : items) out += (out.empty() ? "" : ", ") + structural_text(item);
  return out;
}

// How a key that is neither an integer, a byte string nor a text is named.
std::string structural_text(const Value& value) {
  if (const auto reading = read_number(value); reading.number) return "Integer(" + big_integer_to_text(*reading.number) + ")";
  const auto& storage = value.storage();
  if (const auto* bytes = value.as_bytes()) {
    std::string list;
    for (const std::uint8_t byte : *bytes) list += (list.empty() ? "" : ", ") + std::to_string(byte);
    return "Bytes([" + list + "])";
  }
  if (const auto* text = value.as_text()) return "Text(" + debug_quoted(*text) + ")";
  if (const auto* number = std::get_if<double>(&storage)) return "Float(" + float_text(*number) + ")";
  if (const auto flag = value.as_bool()) return *flag ? "Bool(true)" : "Bool(false)";
  if (const auto* tagged = std::get_if<qvd::cbor::Tagged>(&storage)) {
    return "Tag(" + std::to_string(tagged->tag) + ", " + structural_text(*tagged->item) + ")";
  }
  if (const auto* array = value.as_array()) return "Array([" + joined(*array) + "])";
  if (const auto* map = value.as_map()) {
    std::string entries;
    for (const auto& [key, member] : *map) {
      entries += (entries.empty() ? "" : ", ") + structural_text(key) + ": " + structural_text(member);
    }
    return "Map({" + entries + "})";
  }
  return "Null";
}

qvd::Result<nlohmann::json> to_json(const Value& value);

qvd::Result<std::string> member_name(const Value& key) {
  const NumberReading reading = read_number(key);
  if (reading.failure) return *reading.failure;
  if (reading.number) return big_integer_to_text(*reading.number);
  if (const auto* bytes = key.as_bytes()) return lower_hex(*bytes);
  if (const auto* text = key.as_text()) return *text;
  return structural_text(key);
}

qvd::Result<nlohmann::json> map_to_json(const qvd::cbor::Map& map) {
  nlohmann::json object = nlohmann::json::object();
  for (const auto& [key, member] : map) {
    auto name = member_name(key);
    if (!name) return name.failure();
    auto converted = to_json(member);
    if (!converted) return converted.failure();
    object[*name] = std::move(*converted);
  }
  return object;
}

qvd::Result<nlohmann::json> array_to_json(const qvd::cbor::Array& array) {
  nlohmann::json out = nlohmann::json::array();
  for (const Value& element : array) {
    auto converted = to_json(element);
    if (!converted) return converted.failure();
    out.push_back(std::move(*converted));
  }
  return out;
}

qvd::Result<nlohmann::json> to_json(const Value& value) {
  const NumberReading reading = read_number(value);
  if (reading.failure) return *reading.failure;
  if (reading.number) return number_to_json(value, *reading.number);
  const auto& storage = value.storage();
  if (const auto* bytes = value.as_bytes()) return nlohmann::json(lower_hex(*bytes));
  if (const auto* text = value.as_text()) return nlohmann::json(*text);
  if (const auto* number = std::get_if<double>(&storage)) {
    return std::isfinite(*number) ? nlohmann::json(*number) : nlohmann::json(nullptr);
  }
  if (const auto flag = value.as_bool()) return nlohmann::json(*flag);
  if (const auto* array = value.as_array()) return array_to_json(*array);
  if (const auto* map = value.as_map()) return map_to_json(*map);
  if (const auto* tagged = std::get_if<qvd::cbor::Tagged>(&storage)) {
    auto item = to_json(*tagged->item);
    if (!item) return item.failure();
    return nlohmann::json{{"_cborTag", tagged->tag}, {"value", std::move(*item)}};
  }
  if (const auto* simple = std::get_if<qvd::cbor::Simple>(&storage)) {
    return qvd::fail(cbor_semantic_form("unassigned simple value " + std::to_string(simple->value)));
  }
  return nlohmann::json(nullptr);  // null and undefined
}

}  // namespace

qvd::Result<nlohmann::json> decode_cbor_bytes(std::span<const std::uint8_t> bytes) {
  qvd::cbor::ReadOptions options;
  options.max_depth = kCborDepth;
  options.allow_duplicate_keys = true;
  auto read = qvd::cbor::decode_first_explained(bytes, options);
  if (const auto* failure = std::get_if<qvd::cbor::ReadFailure>(&read)) {
    return qvd::fail(std::string(kCborLeadIn) + cbor_error_form(*failure));
  }
  auto json = to_json(std::get<qvd::cbor::DecodedItem>(read).value);
  if (!json) return qvd::with_prefix(kCborLeadIn, json.failure());
  return json;
}

}  // namespace zo::devtools
