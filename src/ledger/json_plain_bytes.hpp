#pragma once
// Eight bytes of JSON string text tested at once: a ledger is megabytes of plain text, and its
// reader and writer stop only at the bytes a JSON string escapes (a control character, the
// quotation mark, the backslash).

#include <cstdint>
#include <cstring>

namespace zo::ledger {

namespace plain_bytes_detail {
inline constexpr std::uint64_t kOnes = 0x0101010101010101u;
inline constexpr std::uint64_t kHighBits = 0x8080808080808080u;

inline std::uint64_t eight_bytes_at(const char* at) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, sizeof word);
  return word;
}

// Whether a byte of `word` is below `limit` (at most 0x80).
inline bool has_byte_below(std::uint64_t word, std::uint64_t limit) {
  return ((word - kOnes * limit) & ~word & kHighBits) != 0;
}
}  // namespace plain_bytes_detail

// Whether one of the eight bytes at `at` is one a JSON string escapes.
inline bool has_byte_to_escape(const char* at) {
  using namespace plain_bytes_detail;
  const std::uint64_t word = eight_bytes_at(at);
  return has_byte_below(word, 0x20) || has_byte_below(word ^ (kOnes * '"'), 1) ||
         has_byte_below(word ^ (kOnes * '\\'), 1);
}

// Whether one of the eight bytes at `at` is beyond ASCII.
inline bool has_byte_beyond_ascii(const char* at) {
  return (plain_bytes_detail::eight_bytes_at(at) & plain_bytes_detail::kHighBits) != 0;
}

}  // namespace zo::ledger
