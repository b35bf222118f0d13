#include "platform/json_text_scalars.hpp"

#include <charconv>
#include <cstdint>
#include <system_error>

namespace zo::platform {
namespace {

bool is_high_surrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The four hexadecimal digits at `at`, as a number.
std::optional<std::uint32_t> hex_unit(std::string_view text, std::size_t at) {
  if (at + 4 > text.size()) return std::nullopt;
  std::uint32_t unit = 0;
  const auto [end, error] = std::from_chars(text.data() + at, text.data() + at + 4, unit, 16);
  if (error != std::errc() || end != text.data() + at + 4) return std::nullopt;
  return unit;
}

void append_utf8(std::string& out, std::uint32_t point) {
  const auto put = [&out](std::uint32_t byte) { out.push_back(static_cast<char>(byte)); };
  if (point < 0x80) {
    put(point);
  } else if (point < 0x800) {
    put(0xC0 | point >> 6);
    put(0x80 | (point & 0x3F));
  } else if (point < 0x10000) {
    put(0xE0 | point >> 12);
    put(0x80 | (point >> 6 & 0x3F));
    put(0x80 | (point & 0x3F));
  } else {
    put(0xF0 | point >> 18);
    put(0x80 | (point >> 12 & 0x3F));
    put(0x80 | (point >> 6 & 0x3F));
    put(0x80 | (point & 0x3F));
  }
}

// A \u escape, `at` just past the "u"; a high surrogate must be followed by the escape of a
// low one, and the pair is one character.
std::optional<JsonFault> read_unicode_escape(std::string_view text, std::size_t& at, std::string& out) {
  const std::optional<std::uint32_t> unit = hex_unit(text, at);
  if (!unit) return JsonFault::invalid_json;
  at += 4;
  std::uint32_t point = *unit;
  if (is_low_surrogate(point)) return JsonFault::lone_surrogate;
  if (is_high_surrogate(point)) {
    if (text.substr(at, 2) != "\\u") return JsonFault::lone_surrogate;
    const std::optional<std::uint32_t> low = hex_unit(text, at + 2);
    if (!low) return JsonFault::invalid_json;
    if (!is_low_surrogate(*low)) return JsonFault::lone_surrogate;
    at += 6;
    point = 0x10000 + ((point - 0xD800) << 10) + (*low - 0xDC00);
  }
  append_utf8(out, point);
  return std::nullopt;
}

std::optional<JsonFault> read_escape(std::string_view text, std::size_t& at, std::string& out) {
  const char kind = text[at++];
  switch (kind) {
    case '"':
    case '\\':
    case '/': out.push_back(kind); return std::nullopt;
    case 'b': out.push_back('\b'); return std::nullopt;
    case 'f': out.push_back('\f'); return std::nullopt;
    case 'n': out.push_back('\n'); return std::nullopt;
    case 'r': out.push_back('\r'); return std::nullopt;
    case 't': out.push_back('\t'); return std::nullopt;
    case 'u': return read_unicode_escape(text, at, out);
    default: return JsonFault::invalid_json;
  }
}

// The index of the quote that ends the string whose text begins at `at`, or npos. The
// character after a backslash is never that quote.
std::size_t closing_quote(std::string_view text, std::size_t at) {
  for (std::size_t i = at; i < text.size(); ++i) {
    if (text[i] == '\\') {
      ++i;
    } else if (text[i] == '"') {
      return i;
    }
  }
  return std::string_view::npos;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The digits at `at`, taken; how many.
std::size_t take_digits(std::string_view text, std::size_t& at) {
  const std::size_t from = at;
  while (at < text.size() && is_digit(text[at])) ++at;
  return at - from;
}

bool take_one_of(std::string_view text, std::size_t& at, std::string_view characters) {
  if (at >= text.size() || characters.find(text[at]) == std::string_view::npos) return false;
  ++at;
  return true;
}

template <class Number>
std::optional<Number> whole_number(std::string_view token) {
  Number value{};
  const auto [end, error] = std::from_chars(token.data(), token.data() + token.size(), value);
  if (error != std::errc() || end != token.data() + token.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<JsonFault> read_json_string(std::string_view text, std::size_t& at, std::string& out) {
  const std::size_t end = closing_quote(text, at);
  if (end == std::string_view::npos) return JsonFault::invalid_json;
  const std::string_view content = text.substr(0, end);
  out.reserve(end - at);
  while (at < end) {
    const char next = content[at++];
    if (static_cast<unsigned char>(next) < 0x20) return JsonFault::invalid_json;
    if (next != '\\') {
      out.push_back(next);
    } else if (const std::optional<JsonFault> fault = read_escape(content, at, out)) {
      return fault;
    }
  }
  at = end + 1;
  return std::nullopt;
}

std::variant<qvd::Json, JsonFault> read_json_number(std::string_view text, std::size_t& at) {
  const std::size_t start = at;
  take_one_of(text, at, "-");
  if (!take_one_of(text, at, "0") && take_digits(text, at) == 0) return JsonFault::invalid_json;
  bool integral = true;
  if (take_one_of(text, at, ".")) {
    integral = false;
    if (take_digits(text, at) == 0) return JsonFault::invalid_json;
  }
  if (take_one_of(text, at, "eE")) {
    integral = false;
    take_one_of(text, at, "+-");
    if (take_digits(text, at) == 0) return JsonFault::invalid_json;
  }
  const std::string_view token = text.substr(start, at - start);
  if (integral && token.front() == '-') {
    if (const auto value = whole_number<std::int64_t>(token)) return qvd::Json(*value);
  } else if (integral) {
    if (const auto value = whole_number<std::uint64_t>(token)) return qvd::Json(*value);
  }
  if (const auto value = whole_number<double>(token)) return qvd::Json(*value);
  return JsonFault::invalid_json;
}

std::variant<qvd::Json, JsonFault> read_json_literal(std::string_view text, std::size_t& at) {
  const std::string_view rest = text.substr(at);
  if (rest.starts_with("true")) {
    at += 4;
    return qvd::Json(true);
  }
  if (rest.starts_with("false")) {
    at += 5;
    return qvd::Json(false);
  }
  if (rest.starts_with("null")) {
    at += 4;
    return qvd::Json(nullptr);
  }
  return JsonFault::invalid_json;
}

}  // namespace zo::platform
