#pragma once
// The one UTF-8 decoder of the text helpers: the well-formed sequence at a place in a text.

#include <cstddef>
#include <string_view>

namespace qvd {

struct Utf8Sequence {
  std::size_t length = 0;  // 0: no well-formed sequence starts here
  char32_t character = 0;
};

// The well-formed sequence that starts at `text[index]`: no overlong forms, no surrogates,
// nothing above U+10FFFF and nothing cut short.
Utf8Sequence utf8_sequence_at(std::string_view text, std::size_t index);

}  // namespace qvd
