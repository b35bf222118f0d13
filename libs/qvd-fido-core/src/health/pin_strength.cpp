#include "health/pin_strength.hpp"

#include <algorithm>

#include "base/utf8_sequence.hpp"

namespace qvd::health {
namespace {

bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

// Every digit one more (step 1) or one less (step -1) than the one before; no wrap-around.
bool is_digit_run(std::u32string_view pin, int step) {
  if (!std::all_of(pin.begin(), pin.end(), is_ascii_digit)) return false;
  for (std::size_t i = 1; i < pin.size(); ++i) {
    if (static_cast<int>(pin[i]) - static_cast<int>(pin[i - 1]) != step) return false;
  }
  return true;
}

// The PIN is its first `group` characters repeated throughout.
bool repeats_group(std::u32string_view pin, std::size_t group) {
  if (pin.size() % group != 0) return false;
  for (std::size_t i = group; i < pin.size(); ++i) {
    if (pin[i] != pin[i % group]) return false;
  }
  return true;
}

}  // namespace

std::u32string pin_characters(std::string_view pin) {
  std::u32string characters;
  for (std::size_t i = 0; i < pin.size();) {
    const Utf8Sequence sequence = utf8_sequence_at(pin, i);
    if (sequence.length == 0) {
      characters += static_cast<char32_t>(static_cast<unsigned char>(pin[i]));
      ++i;
    } else {
      characters += sequence.character;
      i += sequence.length;
    }
  }
  return characters;
}

PinWeakness analyze_pin_strength(std::u32string_view pin) {
  const std::size_t n = pin.size();
  if (n <= 1) return PinWeakness::none;
  if (repeats_group(pin, 1)) return PinWeakness::repeated;
  if (n == 2) return PinWeakness::none;
  if (is_digit_run(pin, 1) || is_digit_run(pin, -1)) return PinWeakness::sequential;
  if (repeats_group(pin, 2)) return PinWeakness::pattern;
  if (n >= 6 && repeats_group(pin, 3)) return PinWeakness::pattern;
  return PinWeakness::none;
}

}  // namespace qvd::health
