#include "devtools/cbor_conversions.hpp"

#include "devtools/byte_text.hpp"
#include "devtools/cbor_to_json.hpp"
#include "devtools/devtools_texts.hpp"
#include "devtools/json_to_cbor.hpp"
#include "devtools/json_values.hpp"
#include "qvd/text.hpp"

namespace zo::devtools {
namespace {

qvd::Result<qvd::Json> answer_of(std::span<const std::uint8_t> bytes) {
  auto json = decode_cbor_bytes(bytes);
  if (!json) return json.failure();
  return to_answer(*json);
}

qvd::Result<qvd::Json> parse_hex_input(std::string_view text) {
  auto bytes = decode_hex_input(text);
  if (!bytes) return qvd::with_prefix(kHexLeadIn, bytes.failure());
  if (bytes->empty()) return qvd::fail(std::string(kEmptyInput));
  return answer_of(*bytes);
}

// Base64 of either alphabet, white space anywhere.
qvd::Result<ByteString> decode_base64_lenient(std::string_view text) {
  const std::string compact = without_white_space(text);
  if (compact.empty()) return qvd::fail(std::string(kEmptyInput));
  auto bytes = decode_base64_either(compact);
  if (!bytes) return qvd::fail(std::string(kNotBase64));
  return std::move(*bytes);
}

// The Base64 way of the guess, falling back to hexadecimal when it fails.
qvd::Result<qvd::Json> guessed_base64(std::string_view text) {
  if (auto bytes = decode_base64_lenient(text)) {
    if (auto json = answer_of(*bytes)) return json;
  }
  return parse_hex_input(text);
}

bool looks_like_hex(std::string_view text) {
  return text.find_first_not_of("0123456789abcdefABCDEF: \t\r\n\f\v") == std::string_view::npos;
}

}  // namespace

qvd::Result<std::string> encode_cbor(std::string_view json, const std::optional<std::string>& format) {
  auto value = read_json_value(json);
  if (!value) return qvd::with_prefix(kJsonLeadIn, value.failure());
  const qvd::cbor::Bytes bytes = json_to_cbor(*value);
  return format == "base64" ? encode_base64(bytes) : lower_hex(bytes);
}

qvd::Result<qvd::Json> decode_cbor(const std::optional<std::string>& input, const std::optional<std::string>& hex,
                                   const std::optional<std::string>& format) {
  const std::string none;
  const std::string_view text = qvd::trim_white_space(input ? *input : hex ? *hex : none);
  if (text.empty()) return qvd::fail(std::string(kEmptyInput));
  if (format == "hex") return parse_hex_input(text);
  if (format == "base64") {
    auto bytes = decode_base64_lenient(text);
    if (!bytes) return bytes.failure();
    return answer_of(*bytes);
  }
  if (text.find_first_of("+-/=_") != std::string_view::npos) return guessed_base64(text);
  if (looks_like_hex(text)) {
    if (auto json = parse_hex_input(text)) return json;
  }
  return guessed_base64(text);
}

}  // namespace zo::devtools
