/*
 * Turns decoded CBOR into the JSON shown at the console. decode_console_cbor reads one item from
 * the reply bytes, and cbor_to_console_json converts it, calling itself for array items and tagged
 * content and going through map_json for maps. JSON member names must be strings, so key_text
 * makes one from each key, falling back on diagnostic() for kinds with no plainer text.
 */
#include "console/cbor_json.hpp"

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "fido/hex_text.hpp"
#include "qvd/cbor/reader.hpp"

namespace qvd::console {
namespace {

constexpr std::size_t kMaxDepth = 256;

// Indexed by key minus 1, so the position of an entry is what ties it to its key; inserting or
// dropping one shifts the labels after it.
constexpr std::string_view kInfoLabels[] = {
    "01 (versions)",
    "02 (extensions)",
    "03 (aaguid)",
    "04 (options)",
    "05 (maxMsgSize)",
    "06 (pinUvAuthProtocols)",
    "07 (maxCredentialCountInList)",
    "08 (maxCredentialIdLength)",
    "09 (transports)",
    "0a (algorithms)",
    "0b (maxSerializedLargeBlobArray)",
    "0c (forcePINChange)",
    "0d (minPINLength)",
    "0e (firmwareVersion)",
    "0f (maxCredBlobLength)",
    "10 (maxRPIDsForMinPINLength)",
    "11 (preferredPlatformUvAttempts)",
    "12 (uvModality)",
    "13 (certifications)",
    "14 (remainingDiscoverableCredentials)",
    "15 (vendorPrototypeConfigCommands)",
};

// The decimal text of -1 - argument, which reaches -2^64.
std::string negative_text(std::uint64_t argument) {
  // Here argument + 1 would wrap to 0 and the text would come out as "-0".
  if (argument == UINT64_MAX) return "-18446744073709551616";
  return "-" + std::to_string(argument + 1);
}

Json negative_json(std::uint64_t argument) {
  constexpr std::uint64_t kLargestAsInt64 = 0x7FFFFFFFFFFFFFFFull;  // -1 - argument >= -2^63
  // An argument of 2^63-1 still gives the number -2^63; 2^63 gives the text
  // "-9223372036854775809".
  if (argument <= kLargestAsInt64) return Json(-1 - static_cast<std::int64_t>(argument));
  return Json(negative_text(argument));
}

std::string float_text(double value) {
  // JSON has no spelling for these three, so they are settled before dump() is asked for the
  // digits.
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  return Json(value).dump();
}

std::string diagnostic(const cbor::Value& value);

std::string diagnostic_list(const cbor::Array& items) {
  std::string text = "[";
  for (std::size_t i = 0; i < items.size(); ++i) text += (i == 0 ? "" : ", ") + diagnostic(items[i]);
  return text + "]";
}

std::string diagnostic_map(const cbor::Map& entries) {
  std::string text = "{";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    text += (i == 0 ? "" : ", ") + diagnostic(entries[i].first) + ": " + diagnostic(entries[i].second);
  }
  return text + "}";
}

// CBOR diagnostic notation, for map keys of other kinds.
std::string diagnostic(const cbor::Value& value) {
  const auto& storage = value.storage();
  switch (value.type()) {
    case cbor::Type::Unsigned:
      return std::to_string(std::get<cbor::Unsigned>(storage).value);
    case cbor::Type::Negative:
      return negative_json(std::get<cbor::Negative>(storage).argument).dump();
    case cbor::Type::Bytes:
      return "h'" + fido::to_hex(std::get<cbor::Bytes>(storage)) + "'";
    case cbor::Type::Text:
      // dump() adds the quotes and escapes, so the text 1 inside an array key stays distinct from
      // the number 1.
      return Json(std::get<std::string>(storage)).dump();
    case cbor::Type::Array:
      return diagnostic_list(std::get<cbor::Array>(storage));
    case cbor::Type::Map:
      return diagnostic_map(std::get<cbor::Map>(storage));
    case cbor::Type::Tagged: {
      const auto& tagged = std::get<cbor::Tagged>(storage);
      return std::to_string(tagged.tag) + "(" + diagnostic(*tagged.item) + ")";
    }
    case cbor::Type::Bool:
      return std::get<bool>(storage) ? "true" : "false";
    case cbor::Type::Null:
      return "null";
    case cbor::Type::Undefined:
      return "undefined";
    case cbor::Type::Simple:
      return "simple(" + std::to_string(std::get<cbor::Simple>(storage).value) + ")";
    case cbor::Type::Float:
      return float_text(std::get<double>(storage));
  }
  return {};
}

std::string key_text(const cbor::Value& key) {
  // Key 1 takes the first label and key 21 the last. Zero, 22 and above, and negative keys fall
  // through to plain numbers.
  if (const auto number = key.as_int(); number && *number >= 1 && *number <= 21) {
    return std::string(kInfoLabels[*number - 1]);
  }
  if (key.type() == cbor::Type::Unsigned) return std::to_string(*key.as_uint());
  if (key.type() == cbor::Type::Negative) return negative_json(std::get<cbor::Negative>(key.storage()).argument).dump();
  // Different keys can end up with the same text: the integer 30, the byte string 30 (hex) and the
  // text "30" all read "30", and map_json then keeps one member.
  if (const auto* bytes = key.as_bytes()) return fido::to_hex(*bytes);
  if (const auto* text = key.as_text()) return *text;
  return diagnostic(key);
}

Json map_json(const cbor::Map& entries) {
  // std::string compares bytes as unsigned, which is the byte order the members are listed in.
  std::map<std::string, Json> members;
  // insert_or_assign lets the later of two equal key texts replace the earlier; a plain insert
  // would keep the first.
  for (const auto& [key, value] : entries) members.insert_or_assign(key_text(key), cbor_to_console_json(value));
  Json object = Json::object();
  // Walking the sorted map hands the members over in byte order, which puts "01 (versions)" ahead
  // of "0a (algorithms)" and "10 (maxRPIDsForMinPINLength)".
  for (auto& [name, value] : members) object[name] = std::move(value);
  return object;
}

}  // namespace

Json cbor_to_console_json(const cbor::Value& value) {
  const auto& storage = value.storage();
  switch (value.type()) {
    case cbor::Type::Unsigned:
      // Passed on as unsigned 64-bit, so values above 2^63-1 keep their sign and digits.
      return Json(std::get<cbor::Unsigned>(storage).value);
    case cbor::Type::Negative:
      return negative_json(std::get<cbor::Negative>(storage).argument);
    case cbor::Type::Bytes:
      return Json(fido::to_hex(std::get<cbor::Bytes>(storage)));
    case cbor::Type::Text:
      return Json(std::get<std::string>(storage));
    case cbor::Type::Array: {
      Json list = Json::array();
      for (const cbor::Value& item : std::get<cbor::Array>(storage)) list.push_back(cbor_to_console_json(item));
      return list;
    }
    case cbor::Type::Map:
      return map_json(std::get<cbor::Map>(storage));
    case cbor::Type::Tagged: {
      const auto& tagged = std::get<cbor::Tagged>(storage);
      Json object = Json::object();
      object["_cborTag"] = tagged.tag;
      object["value"] = cbor_to_console_json(*tagged.item);
      return object;
    }
    case cbor::Type::Bool:
      return Json(std::get<bool>(storage));
    case cbor::Type::Float: {
      const double number = std::get<double>(storage);
      // Unlike in a map key, where float_text spells them out, NaN and the infinities become null
      // as values.
      return std::isfinite(number) ? Json(number) : Json(nullptr);
    }
    case cbor::Type::Simple:
      // Shown as a string such as "simple(16)", since JSON has no counterpart.
      return Json(diagnostic(value));
    case cbor::Type::Null:
    case cbor::Type::Undefined:
      break;
  }
  return Json(nullptr);
}

Json decode_console_cbor(std::span<const std::uint8_t> body) {
  // Lenient on purpose of display: repeated keys and damaged text are still shown instead of
  // failing the whole reply. The depth limit also bounds the recursion of the conversion below.
  const cbor::ReadOptions options{.max_depth = kMaxDepth, .allow_duplicate_keys = true, .replace_invalid_utf8 = true};
  auto item = cbor::decode_first(body, options);
  // The caller can't tell this from a reply that really holds CBOR null, which converts to the
  // same JSON.
  if (!item) return Json(nullptr);
  return cbor_to_console_json(item->value);
}

}  // namespace qvd::console
