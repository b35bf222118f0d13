#include "devtools/byte_text.hpp"

#include <algorithm>

#include <openssl/evp.h>

#include "qvd/text.hpp"
#include "support/base64.hpp"

namespace zo::devtools {
namespace {

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

std::uint8_t hex_value(char c) {
  if (c <= '9') return static_cast<std::uint8_t>(c - '0');
  return static_cast<std::uint8_t>((c | 0x20) - 'a' + 10);
}

bool is_url_character(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

std::string_view without_trailing_padding(std::string_view text) {
  const std::size_t end = text.find_last_not_of('=');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

}  // namespace

std::string without_white_space(std::string_view text, std::string_view also) {
  std::string cleaned;
  cleaned.reserve(text.size());
  for (std::size_t index = 0; index < text.size();) {
    const std::size_t length = qvd::first_characters(text.substr(index), 1).size();
    const std::string_view character = text.substr(index, std::max<std::size_t>(length, 1));
    // trim_white_space leaves nothing of a character exactly when it is white space.
    const bool dropped = (character.size() == 1 && also.find(character[0]) != std::string_view::npos) ||
                         qvd::trim_white_space(character).empty();
    if (!dropped) cleaned.append(character);
    index += character.size();
  }
  return cleaned;
}

std::string lower_hex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (const std::uint8_t byte : bytes) {
    out += kDigits[byte >> 4];
    out += kDigits[byte & 0x0f];
  }
  return out;
}

qvd::Result<ByteString> decode_hex_input(std::string_view text) {
  const std::string cleaned = without_white_space(text, ":");
  if (cleaned.size() % 2 != 0) return qvd::fail("OddLength");
  const auto bad = std::find_if_not(cleaned.begin(), cleaned.end(), is_hex_digit);
  if (bad != cleaned.end()) {
    const auto index = static_cast<std::size_t>(bad - cleaned.begin());
    const std::string character =
        qvd::escape_control_characters(qvd::first_characters(std::string_view(cleaned).substr(index), 1));
    return qvd::fail("InvalidHexCharacter { c: '" + character + "', index: " + std::to_string(index) + " }");
  }
  ByteString bytes(cleaned.size() / 2);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    bytes[i] = static_cast<std::uint8_t>((hex_value(cleaned[2 * i]) << 4) | hex_value(cleaned[2 * i + 1]));
  }
  return bytes;
}

qvd::Result<ByteString> decode_base64url_part(std::string_view part) {
  const std::string_view characters = without_trailing_padding(part);
  if (auto bytes = support::decode_base64_characters<ByteString>(characters, support::Base64Alphabet::url)) {
    return std::move(*bytes);
  }
  const auto bad = std::find_if_not(characters.begin(), characters.end(), is_url_character);
  if (bad != characters.end()) {
    return qvd::fail("InvalidByte(" + std::to_string(bad - characters.begin()) + ", " +
                     std::to_string(static_cast<unsigned char>(*bad)) + ")");
  }
  if (characters.size() % 4 == 1) return qvd::fail("InvalidLength(" + std::to_string(characters.size()) + ")");
  return qvd::fail("InvalidLastSymbol(" + std::to_string(characters.size() - 1) + ", " +
                   std::to_string(static_cast<unsigned char>(characters.back())) + ")");
}

std::optional<ByteString> decode_base64_either(std::string_view text) {
  if (auto bytes = support::decode_canonical_base64(text)) return bytes;
  return support::decode_base64_characters<ByteString>(without_trailing_padding(text), support::Base64Alphabet::url);
}

std::string encode_base64(std::span<const std::uint8_t> bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3), '\0');
  const int written = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()), bytes.data(),
                                      static_cast<int>(bytes.size()));
  out.resize(static_cast<std::size_t>(written));
  return out;
}

}  // namespace zo::devtools
