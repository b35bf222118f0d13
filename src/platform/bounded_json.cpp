#include "platform/bounded_json.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <openssl/crypto.h>

#include "platform/wipe_json.hpp"

namespace zo::platform {
namespace {

using Json = qvd::Json;

// Room for any PIN or password in the parser's string buffer, made before the first value is
// read, so that the buffer never grows (and leaves a copy of a half-read secret behind) while
// it reads one.
constexpr std::size_t kStringBufferReserve = 1024;

// The DOM as nlohmann's own builder makes it (a repeated member keeps its first place and its
// last value), but refusing nesting deeper than `max_depth`. nlohmann's SAX parser keeps its
// own state on the heap, so together nothing here recurses.
class BoundedDomBuilder {
 public:
  explicit BoundedDomBuilder(std::size_t max_depth) : max_depth_(max_depth) {}
  // What a failed read leaves behind is wiped too.
  ~BoundedDomBuilder() { wipe_strings(root_); }
  BoundedDomBuilder(const BoundedDomBuilder&) = delete;
  BoundedDomBuilder& operator=(const BoundedDomBuilder&) = delete;

  bool null() { return put(nullptr); }
  bool boolean(bool value) { return put(value); }
  bool number_integer(Json::number_integer_t value) { return put(value); }
  bool number_unsigned(Json::number_unsigned_t value) { return put(value); }
  bool number_float(Json::number_float_t value, const std::string&) { return put(value); }
  bool binary(Json::binary_t&) { return false; }  // JSON text has none
  bool start_object(std::size_t) { return open(Json::object()); }
  bool start_array(std::size_t) { return open(Json::array()); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  // `text` is the parser's buffer: copied, then wiped where it lies.
  bool string(std::string& text) {
    put(text);
    OPENSSL_cleanse(text.data(), text.size());
    return true;
  }

  bool key(std::string& name) {
    slot_ = &(*open_.back())[name];
    if (name.capacity() < kStringBufferReserve) name.reserve(kStringBufferReserve);
    return true;
  }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) {
    failure_offset_ = position;
    return false;
  }

  bool too_deep() const { return too_deep_; }
  std::size_t failure_offset() const { return failure_offset_; }
  Json take_root() { return std::move(root_); }

 private:
  template <class Value>
  bool put(Value&& value) {
    place(Json(std::forward<Value>(value)));
    return true;
  }

  Json* place(Json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Json& container = *open_.back();
    if (container.is_array()) {
      container.push_back(std::move(value));
      return &container.back();
    }
    *slot_ = std::move(value);
    return slot_;
  }

  bool open(Json empty) {
    if (open_.size() >= max_depth_) {
      too_deep_ = true;
      return false;
    }
    open_.push_back(place(std::move(empty)));
    return true;
  }

  bool close() {
    open_.pop_back();
    return true;
  }

  std::size_t max_depth_;
  Json root_;
  // The arrays and objects being read, outermost first. A container gains no element while
  // one of its elements is open, so the pointers stay valid.
  std::vector<Json*> open_;
  Json* slot_ = nullptr;  // the member whose name was read last
  bool too_deep_ = false;
  std::size_t failure_offset_ = 0;
};

bool is_high_surrogate(std::uint32_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(std::uint32_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The four hexadecimal digits at `at` as a number.
std::optional<std::uint32_t> hex_unit(std::string_view text, std::size_t at) {
  if (at + 4 > text.size()) return std::nullopt;
  std::uint32_t unit = 0;
  for (const char digit : text.substr(at, 4)) {
    unit <<= 4;
    if (digit >= '0' && digit <= '9') {
      unit |= static_cast<std::uint32_t>(digit - '0');
    } else if (digit >= 'a' && digit <= 'f') {
      unit |= static_cast<std::uint32_t>(digit - 'a' + 10);
    } else if (digit >= 'A' && digit <= 'F') {
      unit |= static_cast<std::uint32_t>(digit - 'A' + 10);
    } else {
      return std::nullopt;
    }
  }
  return unit;
}

// Whether a string escape that begins before `end` is a lone half of a surrogate pair. The
// parser read the text up to `end` without fault before it failed, so the strings found there
// are well-formed and the quotes are told apart by their escapes alone.
bool lone_surrogate_escape_before(std::string_view text, std::size_t end) {
  bool in_string = false;
  for (std::size_t i = 0; i < end && i < text.size(); ++i) {
    if (!in_string || text[i] == '"') {
      in_string = text[i] == '"' && !in_string;
      continue;
    }
    if (text[i] != '\\') continue;
    if (++i >= text.size() || text[i] != 'u') continue;
    const std::uint32_t unit = hex_unit(text, i + 1).value_or(0);
    i += 4;
    if (is_low_surrogate(unit)) return true;
    if (!is_high_surrogate(unit)) continue;
    const bool escape_follows = i + 2 < text.size() && text[i + 1] == '\\' && text[i + 2] == 'u';
    if (!escape_follows || !is_low_surrogate(hex_unit(text, i + 3).value_or(0))) return true;
    i += 6;
  }
  return false;
}

}  // namespace

std::variant<qvd::Json, JsonFault> read_bounded_json(std::string_view text, std::size_t max_depth) {
  // nlohmann's parser takes a NUL byte for the end of the text, so what follows one would go
  // unread; JSON text holds none, not even in a string.
  if (text.find('\0') != std::string_view::npos) return JsonFault::invalid_json;
  BoundedDomBuilder builder(max_depth);
  if (Json::sax_parse(text.begin(), text.end(), &builder)) return builder.take_root();
  if (builder.too_deep()) return JsonFault::too_deep;
  if (lone_surrogate_escape_before(text, builder.failure_offset())) return JsonFault::lone_surrogate;
  return JsonFault::invalid_json;
}

}  // namespace zo::platform
