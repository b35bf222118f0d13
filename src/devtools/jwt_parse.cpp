/*
 * Splits a token at its dots and decodes each part for display. The header must be base64url and
 * JSON, and the payload must be base64url, or the whole call fails. What follows is lenient: a
 * payload that is not JSON is shown as text, an unreadable signature gives empty hex, and
 * unreadable certificates are left out. The parts are views into the caller's token and are copied
 * only into the answer.
 */
#include "devtools/jwt_parse.hpp"

#include <string>
#include <vector>

#include "devtools/byte_text.hpp"
#include "devtools/certificate_info.hpp"
#include "devtools/devtools_texts.hpp"
#include "devtools/json_values.hpp"
#include "qvd/text.hpp"
#include "support/base64.hpp"

namespace zo::devtools {
namespace {

// Keeps empty parts: "a.b." gives "a", "b" and "", and an empty text gives one empty part. The
// count is therefore always one more than the number of dots.
std::vector<std::string_view> split_at_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  for (std::size_t start = 0;;) {
    const std::size_t dot = text.find('.', start);
    parts.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) return parts;
    start = dot + 1;
  }
}

std::string_view as_text(const ByteString& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// The payload as JSON, or, when it is none, as the text of its bytes.
nlohmann::json payload_value(const ByteString& bytes) {
  // Bytes reading hello, without quotes, are not JSON and come back as the string "hello", the
  // same value that a quoted JSON "hello" gives.
  auto json = read_json_value(as_text(bytes));
  if (json) return std::move(*json);
  return qvd::to_valid_utf8(as_text(bytes));
}

std::string signature_hex(const std::vector<std::string_view>& parts) {
  // Empty hex covers three cases: no third part, an empty one, and one that does not decode. The
  // signatureB64 member still shows the raw text in the last case.
  if (parts.size() < 3 || parts[2].empty()) return "";
  auto bytes = decode_base64url_part(parts[2]);
  return bytes ? lower_hex(*bytes) : "";
}

// One entry per x5c text that decodes to a certificate; the others leave no trace.
qvd::Json certificates(const nlohmann::json& header) {
  qvd::Json described = qvd::Json::array();
  if (!header.is_object()) return described;
  const auto chain = header.find("x5c");
  if (chain == header.end() || !chain->is_array()) return described;
  for (const auto& element : *chain) {
    if (!element.is_string()) continue;
    const auto& text = element.get_ref<const std::string&>();
    // The JWT standards put ordinary base64 in x5c, not base64url, so that is tried first;
    // base64url is the fallback for tokens that use it here too.
    auto der = support::decode_canonical_base64(qvd::trim_white_space(text));
    if (!der) {
      auto url = decode_base64url_part(text);
      if (!url) continue;
      der = std::move(*url);
    }
    // Skipped entries close up, so a position in the answer need not match the position in x5c:
    // three texts with an unreadable second give two entries.
    if (auto certificate = describe_certificate(*der)) described.push_back(std::move(*certificate));
  }
  return described;
}

}  // namespace

qvd::Result<qvd::Json> parse_jwt(std::string_view token) {
  const std::vector<std::string_view> parts = split_at_dots(qvd::trim_white_space(token));
  // An encrypted token in compact form has five parts and is refused here.
  if (parts.size() != 2 && parts.size() != 3) return qvd::fail(std::string(kJwtPartCount));
  auto header_bytes = decode_base64url_part(parts[0]);
  if (!header_bytes) return qvd::with_prefix(kJwtHeaderBase64, header_bytes.failure());
  auto header = read_json_value(as_text(*header_bytes));
  if (!header) return qvd::with_prefix(kJwtHeaderJson, header.failure());
  auto payload_bytes = decode_base64url_part(parts[1]);
  if (!payload_bytes) return qvd::with_prefix(kJwtPayloadBase64, payload_bytes.failure());
  return qvd::Json{
      {"header", to_answer(*header)},
      {"payload", to_answer(payload_value(*payload_bytes))},
      {"signatureHex", signature_hex(parts)},
      // The only part kept that need not decode: a token read from outside may hold any bytes.
      {"signatureB64", parts.size() == 3 ? qvd::to_valid_utf8(parts[2]) : std::string()},
      {"certificates", certificates(*header)},
      {"rawHeaderB64", std::string(parts[0])},
      {"rawPayloadB64", std::string(parts[1])},
  };
}

}  // namespace zo::devtools
