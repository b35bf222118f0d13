/*
 * Finds the byte offset of a failure by going through the text a second time. For a value or a
 * repeated name, locate runs nlohmann's SAX parser over iterators that share one counter with the
 * Locator; the Locator follows the path of each value and returns false at the wanted event, which
 * stops the parse while the counter still shows the place. Nesting that is too deep is found by a
 * plain bracket scan instead. When the event never comes, the answer is the length of the text.
 */
#include "support/strict_json_locator.hpp"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace zo::strict_json {
namespace {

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
  // Copies share the counter through the pointer, so the count goes on whichever copy the parser
  // advances; the counter must outlive them all.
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
  // Each round starts on a slash. The root's pointer has none and gives no tokens; "/" gives one
  // empty token, for a member with an empty name.
  while (start < text.size()) {
    const std::size_t end = std::min(text.find('/', start + 1), text.size());
    std::string token;
    for (std::size_t i = start + 1; i < end; ++i) {
      // Escapes are undone in one pass, so "~01" becomes "~1" and is not turned into a slash.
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
    // While a name is read, path_ is the path of the object around it. The count comes last in the
    // chain so that only this name in this object raises it; the parser has just taken the closing
    // quote.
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

  // Adds the value's own step: its index in an array, so [5,7] gives "0" and "1", or the last name
  // read in an object. The root has no step, which matches the empty token list of its pointer.
  void enter_value() {
    if (frames_.empty()) return;
    Frame& parent = frames_.back();
    path_.push_back(parent.is_array ? std::to_string(parent.elements++) : parent.key);
  }

  // For a container this must run after its own frame is popped, so that frames_ tells whether
  // there is a parent and thus a step to remove.
  void leave_value() {
    if (!frames_.empty()) path_.pop_back();
  }

  bool ends_target() const { return target_ == Target::end_of_value && path_ == at_; }

  // A number is known only once the character after it has been read.
  std::size_t end_of_number(std::size_t taken) const {
    // In {"no":12} the parser has taken 9 characters when it reports 12, the last being the brace,
    // so the end is 8. A text of just 12 ends on a digit and keeps its count of 2.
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

  // path_ still holds the container's own step when it is compared. For "/a" in {"a":[1]}, the 1
  // has the path a, 0 and does not match; at the bracket the path is a again, and the offset is 8.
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
  // Unescaped steps from the root to the current value, in the same form as at_, so the two
  // compare directly.
  std::vector<std::string> path_;
  int times_named_ = 0;
  std::optional<std::size_t> found_;
};

std::size_t locate(std::string_view text, Locator::Target target, const Pointer& at, std::string_view name) {
  std::size_t taken = 0;
  Locator locator(target, at, name, &taken, text);
  nlohmann::json::sax_parse(CountingIterator(text.data(), &taken), CountingIterator(text.data() + text.size(), &taken),
                            &locator);
  // The parser's own answer is not used, since it is false both for a deliberate stop and for a
  // text it refuses; only found_ tells them apart.
  return locator.found().value_or(text.size());
}

}  // namespace

std::size_t locate_end_of_value(std::string_view text, const Pointer& at) {
  return locate(text, Locator::Target::end_of_value, at, {});
}

std::size_t locate_repeated_name(std::string_view text, const Pointer& object, std::string_view name) {
  return locate(text, Locator::Target::repeated_name, object, name);
}

// Needs no grammar, because it is called once the build has got as far as the offending bracket.
// With a bound of 2, "[[[" gives 3, the third bracket counted as read.
std::size_t locate_too_deep(std::string_view text, std::size_t max_depth) {
  std::size_t depth = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      // Skips the escaped character, so that \" does not end the string and brackets after it are
      // not counted.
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
      // Keeps the unsigned depth from wrapping round to a huge value at an unmatched closing
      // bracket.
      if (depth > 0) --depth;
    }
  }
  return text.size();
}

}  // namespace zo::strict_json
