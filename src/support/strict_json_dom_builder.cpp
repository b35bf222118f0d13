#include "support/strict_json_dom_builder.hpp"

#include <utility>

#include "qvd/json.hpp"
#include "qvd/text.hpp"

namespace zo::strict_json {
namespace {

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

// The SAX handler behind build_dom.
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

}  // namespace

template <class JsonType>
std::variant<BuiltDom<JsonType>, DomFault> build_dom(std::string_view text, std::size_t max_depth) {
  DomBuilder<JsonType> builder(max_depth);
  if (!JsonType::sax_parse(text.begin(), text.end(), &builder)) {
    if (builder.too_deep()) return DomFault{DomFault::Kind::too_deep};
    return DomFault{DomFault::Kind::malformed, builder.failure_offset(), builder.failure_reason()};
  }
  return BuiltDom<JsonType>{builder.take_root(), builder.take_repeated()};
}

template std::variant<BuiltDom<qvd::Json>, DomFault> build_dom<qvd::Json>(std::string_view, std::size_t);
template std::variant<BuiltDom<nlohmann::json>, DomFault> build_dom<nlohmann::json>(std::string_view, std::size_t);

}  // namespace zo::strict_json
