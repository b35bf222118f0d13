#include "support/strict_json.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

#include <fmt/format.h>

#include "qvd/json.hpp"
#include "qvd/text.hpp"

namespace zo::strict_json {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// nlohmann quotes the last token it read ("…; last read: '<token>'; expected …"), which can be
// any stretch of the text (an unterminated string of megabytes): only a short prefix is kept.
std::string with_short_last_read(std::string reason) {
  constexpr std::string_view kLastRead = "last read: '";
  const std::size_t start = reason.find(kLastRead);
  if (start == std::string::npos) return reason;
  const std::size_t token = start + kLastRead.size();
  std::size_t end = reason.rfind("'; expected ");
  if (end == std::string::npos || end < token) end = reason.size() - 1;
  if (end < token) return reason;
  return reason.substr(0, token) + qvd::quoted_prefix(std::string_view(reason).substr(token, end - token)) +
         reason.substr(end);
}

// nlohmann words its failures "[json.exception.parse_error.101] parse error at line 1, column 7:
// syntax error ..."; the position is given again in our own form, so only the reason is kept.
std::string parse_error_reason(const std::string& what) {
  const std::size_t column = what.find("column ");
  const std::size_t colon = column == std::string::npos ? std::string::npos : what.find(": ", column);
  if (colon != std::string::npos) return with_short_last_read(what.substr(colon + 2));
  const std::size_t bracket = what.find("] ");
  return with_short_last_read(bracket == std::string::npos ? what : what.substr(bracket + 2));
}

// The DOM as nlohmann's own builder makes it, except that a repeated member is noted (with the
// object's pointer) before its new value replaces the old one, and nesting is bounded.
template <class JsonType>
class DomBuilder {
 public:
  explicit DomBuilder(std::size_t max_depth) : max_depth_(max_depth) {}

  using number_integer_t = typename JsonType::number_integer_t;
  using number_unsigned_t = typename JsonType::number_unsigned_t;
  using number_float_t = typename JsonType::number_float_t;
  using string_t = typename JsonType::string_t;
  using binary_t = typename JsonType::binary_t;
  using object_t = typename JsonType::object_t;
  using array_t = typename JsonType::array_t;

  bool null() { return keep(nullptr); }
  bool boolean(bool value) { return keep(value); }
  bool number_integer(number_integer_t value) { return keep(value); }
  bool number_unsigned(number_unsigned_t value) { return keep(value); }
  bool number_float(number_float_t value, const string_t&) { return keep(value); }
  // The lexer clears its buffer before the next token, so the text can be taken over.
  bool string(string_t& value) { return keep(std::move(value)); }
  bool binary(binary_t& value) { return keep(std::move(value)); }
  bool start_object(std::size_t) { return open(JsonType::value_t::object); }
  bool start_array(std::size_t) { return open(JsonType::value_t::array); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(string_t& name) {
    Frame& frame = frames_.back();
    auto& members = frame.value->template get_ref<object_t&>();
    auto [member, inserted] = insert_member(members, name);
    if (!inserted) {
      repeated_.push_back(RepeatedMember{pointer_to_top(), name});
      member->second = JsonType();
    }
    frame.key = &member->first;
    slot_ = &member->second;
    return true;
  }

  bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception& error) {
    failure_offset_ = position;
    failure_reason_ = parse_error_reason(error.what());
    return false;
  }

  bool too_deep() const { return too_deep_; }
  std::size_t failure_offset() const { return failure_offset_; }
  const std::string& failure_reason() const { return failure_reason_; }
  JsonType take_root() { return std::move(root_); }
  std::vector<RepeatedMember> take_repeated() { return std::move(repeated_); }

 private:
  struct Frame {
    JsonType* value;
    // In an object, the name of the member being read. Stays valid while that member is
    // read: the object gains no member before then.
    const std::string* key = nullptr;
  };

  // Looks the name up before a member is made, where the map allows it.
  static auto insert_member(object_t& members, const string_t& name) {
    if constexpr (requires { members.try_emplace(name); }) {
      return members.try_emplace(name);
    } else {
      return members.emplace(name, JsonType());
    }
  }

  // A scalar value, put in place; the parse goes on.
  template <class Value>
  bool keep(Value&& value) {
    put(std::forward<Value>(value));
    return true;
  }

  template <class Value>
  JsonType* put(Value&& value) {
    if (frames_.empty()) {
      root_ = JsonType(std::forward<Value>(value));
      return &root_;
    }
    JsonType& container = *frames_.back().value;
    if (container.is_array()) {
      auto& elements = container.template get_ref<array_t&>();
      elements.emplace_back(std::forward<Value>(value));
      return &elements.back();
    }
    *slot_ = JsonType(std::forward<Value>(value));
    return slot_;
  }

  bool open(typename JsonType::value_t kind) {
    if (frames_.size() >= max_depth_) {
      too_deep_ = true;
      return false;
    }
    frames_.push_back(Frame{put(kind)});
    return true;
  }

  bool close() {
    frames_.pop_back();
    return true;
  }

  Pointer pointer_to_top() const {
    Pointer pointer;
    for (std::size_t level = 1; level < frames_.size(); ++level) {
      const Frame& parent = frames_[level - 1];
      if (parent.value->is_array()) {
        pointer.push_back(std::to_string(parent.value->size() - 1));
      } else {
        pointer.push_back(*parent.key);
      }
    }
    return pointer;
  }

  std::size_t max_depth_;
  JsonType root_;
  std::vector<Frame> frames_;
  JsonType* slot_ = nullptr;
  std::vector<RepeatedMember> repeated_;
  bool too_deep_ = false;
  std::size_t failure_offset_ = 0;
  std::string failure_reason_;
};

// A character iterator that tells how many characters the parser has taken, so that a second
// reading of a text can say where an event happened.
class CountingIterator {
 public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  CountingIterator() = default;
  CountingIterator(const char* at, std::size_t* taken) : at_(at), taken_(taken) {}
  reference operator*() const { return *at_; }
  CountingIterator& operator++() {
    ++at_;
    ++*taken_;
    return *this;
  }
  CountingIterator operator++(int) {
    CountingIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const CountingIterator& other) const { return at_ == other.at_; }
  bool operator!=(const CountingIterator& other) const { return at_ != other.at_; }

 private:
  const char* at_ = nullptr;
  std::size_t* taken_ = nullptr;
};

// The reference tokens of a pointer ("/a~1b/0" gives "a/b", "0").
std::vector<std::string> pointer_tokens(const Pointer& pointer) {
  std::vector<std::string> tokens;
  const std::string text = pointer.to_string();
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('/', start + 1), text.size());
    std::string token;
    for (std::size_t i = start + 1; i < end; ++i) {
      if (text[i] == '~' && i + 1 < end) {
        token += text[i + 1] == '1' ? '/' : '~';
        ++i;
      } else {
        token += text[i];
      }
    }
    tokens.push_back(std::move(token));
    start = end;
  }
  return tokens;
}

bool is_number_character(char c) {
  return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// Reads a text again, following the path of every value, and stops at one event: the end of
// the value at a pointer, or the second naming of a member in the object at a pointer.
class Locator {
 public:
  enum class Target { end_of_value, repeated_name };

  Locator(Target target, const Pointer& at, std::string_view name, const std::size_t* taken, std::string_view text)
      : target_(target), at_(pointer_tokens(at)), name_(name), taken_(taken), text_(text) {}

  std::optional<std::size_t> found() const { return found_; }

  bool null() { return scalar(false); }
  bool boolean(bool) { return scalar(false); }
  bool number_integer(std::int64_t) { return scalar(true); }
  bool number_unsigned(std::uint64_t) { return scalar(true); }
  bool number_float(double, const std::string&) { return scalar(true); }
  bool string(std::string&) { return scalar(false); }
  bool binary(nlohmann::json::binary_t&) { return scalar(false); }
  bool start_object(std::size_t) { return open(false); }
  bool start_array(std::size_t) { return open(true); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(std::string& name) {
    frames_.back().key = name;
    if (target_ == Target::repeated_name && name == name_ && path_ == at_ && ++times_named_ == 2) {
      found_ = *taken_;
      return false;
    }
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

 private:
  struct Frame {
    bool is_array;
    std::size_t elements = 0;
    std::string key;
  };

  void enter_value() {
    if (frames_.empty()) return;
    Frame& parent = frames_.back();
    path_.push_back(parent.is_array ? std::to_string(parent.elements++) : parent.key);
  }

  void leave_value() {
    if (!frames_.empty()) path_.pop_back();
  }

  bool ends_target() const { return target_ == Target::end_of_value && path_ == at_; }

  // A number is known only once the character after it has been read.
  std::size_t end_of_number(std::size_t taken) const {
    if (taken > 0 && taken <= text_.size() && !is_number_character(text_[taken - 1])) return taken - 1;
    return taken;
  }

  bool scalar(bool is_number) {
    enter_value();
    if (ends_target()) {
      found_ = is_number ? end_of_number(*taken_) : *taken_;
      return false;
    }
    leave_value();
    return true;
  }

  bool open(bool is_array) {
    enter_value();
    frames_.push_back(Frame{is_array});
    return frames_.size() <= kMaxDepth;
  }

  bool close() {
    frames_.pop_back();
    if (ends_target()) {
      found_ = *taken_;
      return false;
    }
    leave_value();
    return true;
  }

  Target target_;
  std::vector<std::string> at_;
  std::string name_;
  const std::size_t* taken_;
  std::string_view text_;
  std::vector<Frame> frames_;
  std::vector<std::string> path_;
  int times_named_ = 0;
  std::optional<std::size_t> found_;
};

std::size_t locate(std::string_view text, Locator::Target target, const Pointer& at, std::string_view name) {
  std::size_t taken = 0;
  Locator locator(target, at, name, &taken, text);
  nlohmann::json::sax_parse(CountingIterator(text.data(), &taken), CountingIterator(text.data() + text.size(), &taken),
                            &locator);
  return locator.found().value_or(text.size());
}

// The position of the first container that opens deeper than `max_depth`.
std::size_t locate_too_deep(std::string_view text, std::size_t max_depth) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '{' || c == '[') {
      if (++depth > max_depth) return i + 1;
    } else if (c == '}' || c == ']') {
      if (depth > 0) --depth;
    }
  }
  return text.size();
}

std::string expected_unsigned(std::uint64_t max) {
  return fmt::format("an integer from 0 to {}", max);
}

ParseFault fault_at(std::string_view text, std::size_t offset, std::string_view description) {
  const std::string_view before = text.substr(0, std::min(offset, text.size()));
  const std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  const std::size_t last_break = before.rfind('\n');
  const std::size_t column = last_break == std::string_view::npos ? before.size() : before.size() - last_break - 1;
  return ParseFault{std::string(description), line, column};
}

std::string described(const ParseFault& fault) {
  return fmt::format("{} at line {} column {}", fault.description, fault.line, fault.column);
}

}  // namespace

std::string describe_at(std::string_view text, std::size_t offset, std::string_view description) {
  return described(fault_at(text, offset, description));
}

template <class JsonType>
std::string_view kind_name(const JsonType& value) {
  switch (value.type()) {
    case JsonType::value_t::null:
      return "null";
    case JsonType::value_t::boolean:
      return "boolean";
    case JsonType::value_t::number_integer:
    case JsonType::value_t::number_unsigned:
      return "integer";
    case JsonType::value_t::number_float:
      return "floating-point number";
    case JsonType::value_t::string:
      return "string";
    case JsonType::value_t::array:
      return "array";
    case JsonType::value_t::object:
      return "object";
    case JsonType::value_t::binary:
      return "byte string";
    case JsonType::value_t::discarded:
      break;
  }
  return "nothing";
}

template <class JsonType>
std::variant<Document<JsonType>, ParseFault> Document<JsonType>::read(std::string_view text, std::size_t max_depth) {
  if (text.starts_with(kByteOrderMark)) return fault_at(text, 1, "unexpected byte-order mark");
  max_depth = std::min(max_depth, kMaxDepth);
  DomBuilder<JsonType> builder(max_depth);
  if (!JsonType::sax_parse(text.begin(), text.end(), &builder)) {
    if (builder.too_deep()) return fault_at(text, locate_too_deep(text, max_depth), "recursion limit exceeded");
    return fault_at(text, builder.failure_offset(), builder.failure_reason());
  }
  return Document(text, builder.take_root(), builder.take_repeated());
}

template <class JsonType>
qvd::Result<Document<JsonType>> Document<JsonType>::parse(std::string_view text, std::size_t max_depth) {
  auto read_text = read(text, max_depth);
  if (auto* fault = std::get_if<ParseFault>(&read_text)) {
    return qvd::fail(described(*fault));
  }
  return std::get<Document>(std::move(read_text));
}

template <class JsonType>
Document<JsonType> Document<JsonType>::without_text(JsonType root) {
  return Document(std::nullopt, std::move(root), {});
}

template <class JsonType>
qvd::Failure Document<JsonType>::fail_after(const Pointer& at, std::string_view description) const {
  if (!text_) return qvd::fail(std::string(description));
  return qvd::fail(describe_at(*text_, locate(*text_, Locator::Target::end_of_value, at, {}), description));
}

template <class JsonType>
qvd::Failure Document<JsonType>::fail_repeated(const Pointer& object, std::string_view name) const {
  const std::string description = fmt::format("duplicate field `{}`", name);
  if (!text_) return qvd::fail(description);
  const std::size_t offset = locate(*text_, Locator::Target::repeated_name, object, name);
  return qvd::fail(describe_at(*text_, offset, description));
}

template <class JsonType>
qvd::Result<RecordReader<JsonType>> RecordReader<JsonType>::open(const Document<JsonType>& doc, const JsonType& value,
                                                                 Pointer at, std::string_view expected,
                                                                 std::initializer_list<std::string_view> members) {
  if (!value.is_object()) {
    return doc.fail_after(at, fmt::format("invalid type: {}, expected {}", kind_name(value), expected));
  }
  if (!doc.repeated().empty()) {
    const std::string object = at.to_string();
    for (const RepeatedMember& repeated : doc.repeated()) {
      if (std::find(members.begin(), members.end(), repeated.name) != members.end() &&
          repeated.object.to_string() == object) {
        return doc.fail_repeated(at, repeated.name);
      }
    }
  }
  return RecordReader(doc, value, std::move(at));
}

template <class JsonType>
const JsonType* RecordReader<JsonType>::find(std::string_view name) const {
  const auto member = value_->find(name);
  return member == value_->end() ? nullptr : &*member;
}

template <class JsonType>
qvd::Failure RecordReader<JsonType>::missing(std::string_view name) const {
  return doc_->fail_after(at_, fmt::format("missing field `{}`", name));
}

template <class JsonType>
qvd::Failure RecordReader<JsonType>::wrong_type(std::string_view name, std::string_view expected) const {
  const JsonType* value = find(name);
  const std::string_view kind = value == nullptr ? std::string_view("nothing") : kind_name(*value);
  return doc_->fail_after(path(name), fmt::format("invalid type: {}, expected {}", kind, expected));
}

template <class JsonType>
qvd::Result<std::string> RecordReader<JsonType>::text(std::string_view name) const {
  const JsonType* value = find(name);
  if (value == nullptr) return missing(name);
  if (!value->is_string()) return wrong_type(name, "a string");
  return value->template get_ref<const std::string&>();
}

template <class JsonType>
qvd::Result<std::string> RecordReader<JsonType>::text_or(std::string_view name, std::string_view fallback) const {
  const JsonType* value = find(name);
  if (value == nullptr) return std::string(fallback);
  if (!value->is_string()) return wrong_type(name, "a string");
  return value->template get_ref<const std::string&>();
}

template <class JsonType>
qvd::Result<std::optional<std::string>> RecordReader<JsonType>::optional_text(std::string_view name) const {
  const JsonType* value = find(name);
  if (value == nullptr || value->is_null()) return std::optional<std::string>();
  if (!value->is_string()) return wrong_type(name, "a string or null");
  return std::optional<std::string>(value->template get_ref<const std::string&>());
}

template <class JsonType>
qvd::Result<std::uint64_t> RecordReader<JsonType>::read_unsigned(std::string_view name, const JsonType& value,
                                                                 std::uint64_t max) const {
  const std::string expected = expected_unsigned(max);
  if (!value.is_number_integer()) return wrong_type(name, expected);
  // A parsed text holds a non-negative integer as unsigned; a value built in code may not.
  if (value.is_number_unsigned() || value.template get<std::int64_t>() >= 0) {
    const auto number = value.template get<std::uint64_t>();
    if (number <= max) return number;
  }
  return doc_->fail_after(path(name), "invalid value: integer out of range, expected " + expected);
}

template <class JsonType>
qvd::Result<std::uint64_t> RecordReader<JsonType>::unsigned_integer(std::string_view name, std::uint64_t max) const {
  const JsonType* value = find(name);
  if (value == nullptr) return missing(name);
  return read_unsigned(name, *value, max);
}

template <class JsonType>
qvd::Result<std::optional<std::uint64_t>> RecordReader<JsonType>::optional_unsigned_integer(std::string_view name,
                                                                                            std::uint64_t max) const {
  const JsonType* value = find(name);
  if (value == nullptr || value->is_null()) return std::optional<std::uint64_t>();
  auto number = read_unsigned(name, *value, max);
  if (!number) return number.failure();
  return std::optional<std::uint64_t>(*number);
}

template std::string_view kind_name<qvd::Json>(const qvd::Json&);
template std::string_view kind_name<nlohmann::json>(const nlohmann::json&);
template class Document<qvd::Json>;
template class Document<nlohmann::json>;
template class RecordReader<qvd::Json>;
template class RecordReader<nlohmann::json>;

}  // namespace zo::strict_json
