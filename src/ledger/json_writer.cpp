/*
 * Writes a JSON value as text by walking it recursively and appending to a single string. Texts
 * are checked for UTF-8 before they are escaped. The first value that cannot be written stops the
 * walk: each level returns false at once, and the message kept in the writer becomes the failure.
 * The formatting depends on the nesting depth handed down from level to level, so a value can also
 * be written into the middle of a larger document.
 */
#include "ledger/json_writer.hpp"

#include <charconv>
#include <cstdint>
#include <string_view>

#include "ledger/json_plain_bytes.hpp"
#include "ledger/number_text.hpp"
#include "qvd/text.hpp"

namespace zo::ledger {
namespace {

constexpr std::string_view kHexDigits = "0123456789abcdef";

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  out += '"';
  // Start of the plain run not yet copied. Runs are appended whole when a byte to escape ends
  // them: for a"b the quotation mark at 1 flushes "a" and moves this to 2, and the append after
  // the loop adds "b".
  std::size_t plain_from = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    while (at + 8 <= text.size() && !has_byte_to_escape(text.data() + at)) at += 8;
    // The skip by eights can land exactly on the end, where text[at] must not be read. It runs
    // only while eight bytes remain, so a shorter tail is tested byte by byte.
    if (at == text.size()) break;
    // Unsigned, because a byte beyond ASCII could be negative as a plain char and would then pass
    // for a control character.
    const auto byte = static_cast<unsigned char>(text[at]);
    // The group of eight holds a byte to escape, but not necessarily this one; plain bytes before
    // it are stepped over and stay in the run.
    if (byte >= 0x20 && byte != '"' && byte != '\\') continue;
    out.append(text.substr(plain_from, at - plain_from));
    plain_from = at + 1;
    switch (byte) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += "\\u00";
        out += kHexDigits[byte >> 4];
        out += kHexDigits[byte & 0x0F];
    }
  }
  out.append(text.substr(plain_from));
  out += '"';
}

namespace {

template <class Integer>
void append_integer(std::string& out, Integer value) {
  // The longest 64-bit integer, -9223372036854775808, takes 20 characters, so to_chars always has
  // room and its error code needs no check.
  char buffer[24];
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, written.ptr);
}

template <class JsonType>
class Writer {
 public:
  Writer(std::string& out, JsonLayout layout) : out_(out), pretty_(layout == JsonLayout::pretty) {}

  qvd::Result<void> write(const JsonType& value, std::size_t depth) {
    // The message is moved out, so a writer serves one call.
    if (!write_value(value, depth)) return qvd::fail(std::move(failure_));
    return {};
  }

 private:
  bool write_value(const JsonType& value, std::size_t depth) {
    switch (value.type()) {
      case JsonType::value_t::null:
        out_ += "null";
        return true;
      case JsonType::value_t::boolean:
        out_ += value.template get<bool>() ? "true" : "false";
        return true;
      case JsonType::value_t::number_integer:
        append_integer(out_, value.template get<std::int64_t>());
        return true;
      case JsonType::value_t::number_unsigned:
        append_integer(out_, value.template get<std::uint64_t>());
        return true;
      case JsonType::value_t::number_float:
        out_ += json_float_text(value.template get<double>());
        return true;
      case JsonType::value_t::string:
        return write_string(value.template get_ref<const std::string&>());
      case JsonType::value_t::array:
        return write_array(value, depth);
      case JsonType::value_t::object:
        return write_object(value, depth);
      case JsonType::value_t::binary:
      case JsonType::value_t::discarded:
        break;
    }
    // Reached by the two cases that break; the others have returned.
    failure_ = "a byte string has no JSON form";
    return false;
  }

  bool write_string(std::string_view text) {
    if (!qvd::is_valid_utf8(text)) {
      failure_ = "invalid UTF-8 in a string";
      return false;
    }
    append_json_string(out_, text);
    return true;
  }

  // Before a member or element: the line break and indentation of the pretty layout.
  void new_line(std::size_t depth) {
    if (!pretty_) return;
    out_ += '\n';
    out_.append(2 * depth, ' ');
  }

  bool write_array(const JsonType& value, std::size_t depth) {
    // Without this early return the pretty layout would put a line break between the brackets of
    // an empty array.
    if (value.empty()) {
      out_ += "[]";
      return true;
    }
    out_ += '[';
    bool first = true;
    for (const JsonType& element : value) {
      if (!first) out_ += ',';
      first = false;
      new_line(depth + 1);
      if (!write_value(element, depth + 1)) return false;
    }
    // The closing bracket goes back to the array's own level: at depth 1 the elements are indented
    // by four spaces and the bracket by two.
    new_line(depth);
    out_ += ']';
    return true;
  }

  bool write_object(const JsonType& value, std::size_t depth) {
    if (value.empty()) {
      out_ += "{}";
      return true;
    }
    out_ += '{';
    bool first = true;
    for (const auto& [name, member] : value.items()) {
      if (!first) out_ += ',';
      first = false;
      new_line(depth + 1);
      // Names pass the same UTF-8 check as values, so a bad name fails the whole write.
      if (!write_string(name)) return false;
      out_ += pretty_ ? ": " : ":";
      if (!write_value(member, depth + 1)) return false;
    }
    new_line(depth);
    out_ += '}';
    return true;
  }

  std::string& out_;
  bool pretty_;
  std::string failure_;
};

}  // namespace

template <class JsonType>
qvd::Result<void> append_json(std::string& out, const JsonType& value, JsonLayout layout, std::size_t depth) {
  return Writer<JsonType>(out, layout).write(value, depth);
}

template <class JsonType>
qvd::Result<std::string> write_json(const JsonType& value, JsonLayout layout) {
  std::string out;
  if (auto written = append_json(out, value, layout, 0); !written) return written.failure();
  return out;
}

// The templates are defined in this source file, so a value type used elsewhere needs its
// instantiation here and the matching extern declaration in the header.
template qvd::Result<std::string> write_json<qvd::Json>(const qvd::Json&, JsonLayout);
template qvd::Result<std::string> write_json<nlohmann::json>(const nlohmann::json&, JsonLayout);
template qvd::Result<void> append_json<nlohmann::json>(std::string&, const nlohmann::json&, JsonLayout, std::size_t);

}  // namespace zo::ledger
