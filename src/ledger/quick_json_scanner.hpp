#pragma once
// JSON read token by token straight from the text, for the ledger's quick reader
// (key_store_quick_reader.hpp), which builds its records as it goes instead of through a DOM.
// Every method answers false on whatever it cannot read exactly as the strict reader would (a
// fault, text that is not UTF-8, a number beyond what the strict reader holds exactly, nesting
// beyond a bound); the quick reader then answers nothing and leaves the text to the strict
// reader. A value is read from its first character: the object and list readers move past the
// white space before each member's value and each element.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace zo::ledger {

class QuickJsonScanner {
 public:
  explicit QuickJsonScanner(std::string_view text) : text_(text) {}

  std::size_t text_size() const { return text_.size(); }
  std::size_t position() const { return at_; }
  // The text read since `from`, a position taken earlier.
  std::string_view text_since(std::size_t from) const { return text_.substr(from, at_ - from); }
  // Whether nothing but white space is left; that space is taken.
  bool at_end();

  // The exact characters `word` ("null" where a value may be null), which are taken.
  bool take_word(std::string_view word);

  // An object whose every member `read_member` reads, given the member's name, at its value.
  template <class ReadMember>
  bool read_object(ReadMember read_member) {
    if (!take('{')) return false;
    if (next_is('}')) return take('}');
    std::string name;
    do {
      skip_space();
      if (!read_string(name) || !take(':')) return false;
      skip_space();
      if (!read_member(name)) return false;
    } while (take(','));
    return take('}');
  }

  // A list whose every element `read_element` reads, at the element.
  template <class ReadElement>
  bool read_list(ReadElement read_element) {
    if (!take('[')) return false;
    if (next_is(']')) return take(']');
    do {
      skip_space();
      if (!read_element()) return false;
    } while (take(','));
    return take(']');
  }

  // At a quotation mark: the string, unescaped; a string that is not UTF-8 is refused.
  bool read_string(std::string& out);
  // An integer from 0 to 2^32-1 written without fraction or exponent.
  bool read_uint32(std::uint32_t& value);
  // A text, number, true, false or null.
  bool read_scalar(nlohmann::json& value);
  // Any value, not kept, whose members and elements lie at most `max_depth` levels below it.
  bool skip_value(int max_depth);

 private:
  void skip_space();
  // After white space, the character `c`, which is taken.
  bool take(char c);
  bool next_is(char c);
  bool read_escape(std::string& out);
  bool read_code_unit(std::uint32_t& unit);
  bool read_unicode_escape(std::string& out);
  bool number_extent(std::size_t& end, bool& is_integer) const;
  bool read_number(nlohmann::json& value);

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace zo::ledger
