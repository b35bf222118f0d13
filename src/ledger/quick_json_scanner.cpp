/*
 * Walks JSON text with one cursor, at_, which the read methods move forward. read_string,
 * read_scalar and read_uint32 look at the character under the cursor as it is, while take, next_is
 * and at_end first pass white space. Failure is a bare false: the cursor may then stand inside a
 * token and the output may be half written, so the scan has to be given up. skip_value handles
 * nesting by handing itself to read_object and read_list.
 */
#include "ledger/quick_json_scanner.hpp"

#include <charconv>
#include <cmath>

#include "ledger/json_plain_bytes.hpp"
#include "qvd/text.hpp"

namespace zo::ledger {
namespace {

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Continuation bytes carry six bits each: 20AC becomes E2 82 AC. Surrogates must not come in,
// since they would give bytes that are not UTF-8; read_unicode_escape refuses lone ones and joins
// pairs.
void append_utf8(std::string& out, std::uint32_t code_point) {
  if (code_point < 0x80) {
    out += static_cast<char>(code_point);
  } else if (code_point < 0x800) {
    out += static_cast<char>(0xC0 | (code_point >> 6));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else if (code_point < 0x10000) {
    out += static_cast<char>(0xE0 | (code_point >> 12));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code_point >> 18));
    out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code_point & 0x3F));
  }
}

}  // namespace

bool QuickJsonScanner::at_end() {
  skip_space();
  return at_ == text_.size();
}

bool QuickJsonScanner::take_word(std::string_view word) {
  // Near the end substr gives a shorter piece, which then differs from word. What follows the word
  // is not looked at: in "nullx" the x is left for the next read to stumble on.
  if (text_.substr(at_, word.size()) != word) return false;
  at_ += word.size();
  return true;
}

void QuickJsonScanner::skip_space() {
  while (at_ < text_.size() &&
         (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t')) {
    ++at_;
  }
}

bool QuickJsonScanner::take(char c) {
  skip_space();
  if (at_ >= text_.size() || text_[at_] != c) return false;
  ++at_;
  return true;
}

bool QuickJsonScanner::next_is(char c) {
  skip_space();
  return at_ < text_.size() && text_[at_] == c;
}

// The backslash has already been taken; an unlisted letter after it is a fault.
bool QuickJsonScanner::read_escape(std::string& out) {
  if (at_ >= text_.size()) return false;
  const char c = text_[at_++];
  switch (c) {
    case '"':
    case '\\':
    case '/':
      out += c;
      return true;
    case 'b':
      out += '\b';
      return true;
    case 'f':
      out += '\f';
      return true;
    case 'n':
      out += '\n';
      return true;
    case 'r':
      out += '\r';
      return true;
    case 't':
      out += '\t';
      return true;
    case 'u':
      return read_unicode_escape(out);
  }
  return false;
}

bool QuickJsonScanner::read_code_unit(std::uint32_t& unit) {
  if (at_ + 4 > text_.size()) return false;
  unit = 0;
  for (int digit = 0; digit < 4; ++digit) {
    const int value = hex_digit(text_[at_++]);
    if (value < 0) return false;
    unit = unit * 16 + static_cast<std::uint32_t>(value);
  }
  return true;
}

// After "\u": one code unit, or a surrogate pair written as two escapes.
bool QuickJsonScanner::read_unicode_escape(std::string& out) {
  std::uint32_t unit = 0;
  if (!read_code_unit(unit) || (unit >= 0xDC00 && unit <= 0xDFFF)) return false;
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    std::uint32_t low = 0;
    if (!take_word("\\u") || !read_code_unit(low) || low < 0xDC00 || low > 0xDFFF) return false;
    // Each half carries ten bits: D83D DE00 gives 10000 + F400 + 200 = 1F600, all in hexadecimal.
    unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
  }
  append_utf8(out, unit);
  return true;
}

// At a quotation mark: the string, unescaped; one that is not UTF-8 is the strict reader's.
bool QuickJsonScanner::read_string(std::string& out) {
  if (at_ >= text_.size() || text_[at_] != '"') return false;
  ++at_;
  out.clear();
  // Start of the run of plain bytes not yet copied to out. Runs are appended whole, at an escape
  // or at the closing quotation mark.
  std::size_t plain_from = at_;
  bool beyond_ascii = false;
  while (at_ < text_.size()) {
    // Goes eight bytes at a time while none of them needs handling. The bound keeps the look-ahead
    // inside the text, and the single steps below take the block that stopped it and the last few
    // bytes.
    while (at_ + 8 <= text_.size() && !has_byte_to_escape(text_.data() + at_)) {
      beyond_ascii |= has_byte_beyond_ascii(text_.data() + at_);
      at_ += 8;
    }
    // The strides can end exactly at the end of the text, where there is no byte left to read and
    // the string is unclosed.
    if (at_ == text_.size()) break;
    const auto c = static_cast<unsigned char>(text_[at_]);
    if (c == '"') {
      out.append(text_.substr(plain_from, at_ - plain_from));
      ++at_;
      // Escapes append valid UTF-8, so the check is needed only when a raw byte beyond ASCII was
      // seen.
      return !beyond_ascii || qvd::is_valid_utf8(out);
    }
    if (c < 0x20) return false;
    beyond_ascii |= c >= 0x80;
    if (c == '\\') {
      out.append(text_.substr(plain_from, at_ - plain_from));
      ++at_;
      if (!read_escape(out)) return false;
      plain_from = at_;
    } else {
      ++at_;
    }
  }
  return false;
}

// A JSON number's extent, by the grammar; false when there is none.
bool QuickJsonScanner::number_extent(std::size_t& end, bool& is_integer) const {
  std::size_t at = at_;
  // from is a copy made before the loop moves at, so the difference is the number of digits
  // passed.
  const auto digits_from = [&](std::size_t from) {
    while (at < text_.size() && text_[at] >= '0' && text_[at] <= '9') ++at;
    return at - from;
  };
  if (at < text_.size() && text_[at] == '-') ++at;
  // A leading zero stands alone: for "01" the extent is just the 0, and the 1 is left over for the
  // next read.
  if (at < text_.size() && text_[at] == '0') {
    ++at;
  } else if (digits_from(at) == 0) {
    return false;
  }
  is_integer = true;
  if (at < text_.size() && text_[at] == '.') {
    is_integer = false;
    if (digits_from(++at) == 0) return false;
  }
  if (at < text_.size() && (text_[at] == 'e' || text_[at] == 'E')) {
    is_integer = false;
    ++at;
    if (at < text_.size() && (text_[at] == '+' || text_[at] == '-')) ++at;
    if (digits_from(at) == 0) return false;
  }
  end = at;
  return true;
}

// An integer as a signed or unsigned 64-bit value, any other number as a double, as the strict
// reader holds them; an integer beyond 64 bits or a value beyond a double's range is left to it.
bool QuickJsonScanner::read_number(nlohmann::json& value) {
  std::size_t end = 0;
  bool is_integer = false;
  if (!number_extent(end, is_integer)) return false;
  const char* begin = text_.data() + at_;
  const char* stop = text_.data() + end;
  std::from_chars_result read{};
  if (is_integer && *begin == '-') {
    std::int64_t number = 0;
    read = std::from_chars(begin, stop, number);
    value = number;
  } else if (is_integer) {
    std::uint64_t number = 0;
    read = std::from_chars(begin, stop, number);
    value = number;
  } else {
    double number = 0;
    read = std::from_chars(begin, stop, number);
    if (!std::isfinite(number)) return false;
    value = number;
  }
  // An integer too large for its 64-bit type shows up as an error code here. value has been
  // overwritten by then, but at_ moves only on success.
  if (read.ec != std::errc() || read.ptr != stop) return false;
  at_ = end;
  return true;
}

bool QuickJsonScanner::read_scalar(nlohmann::json& value) {
  if (at_ >= text_.size()) return false;
  switch (text_[at_]) {
    case '"': {
      std::string text;
      if (!read_string(text)) return false;
      value = std::move(text);
      return true;
    }
    case 't':
      value = true;
      return take_word("true");
    case 'f':
      value = false;
      return take_word("false");
    case 'n':
      value = nullptr;
      return take_word("null");
  }
  return read_number(value);
}

// Parsing into 64 bits lets 4294967296 be read and then refused by comparison. A minus sign is an
// error for an unsigned std::from_chars.
bool QuickJsonScanner::read_uint32(std::uint32_t& value) {
  const char* begin = text_.data() + at_;
  const char* end = text_.data() + text_.size();
  std::uint64_t number = 0;
  const auto [stop, error] = std::from_chars(begin, end, number);
  // The error test must come first: it also catches an empty rest, where *begin may not be read.
  // "0" passes, "007" does not.
  if (error != std::errc() || number > UINT32_MAX || (*begin == '0' && stop - begin > 1)) return false;
  // Without this, "12.5" would be taken as 12 with ".5" left over.
  if (stop < end && (*stop == '.' || *stop == 'e' || *stop == 'E')) return false;
  at_ += static_cast<std::size_t>(stop - begin);
  value = static_cast<std::uint32_t>(number);
  return true;
}

bool QuickJsonScanner::skip_value(int max_depth) {
  // With max_depth 0, "7" and "[]" pass but "[7]" fails, because its element is read with -1. The
  // bound also limits the recursion.
  if (at_ >= text_.size() || max_depth < 0) return false;
  switch (text_[at_]) {
    case '"': {
      std::string ignored;
      return read_string(ignored);
    }
    case '{': return read_object([&](const std::string&) { return skip_value(max_depth - 1); });
    case '[': return read_list([&] { return skip_value(max_depth - 1); });
  }
  // Skipped scalars are parsed in full, so a malformed one still fails.
  nlohmann::json ignored;
  return read_scalar(ignored);
}

}  // namespace zo::ledger
