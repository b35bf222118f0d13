#pragma once
// How guessable the PIN the user typed is: all one character, a run of digits up or down, or
// a short group repeated. Only the PIN the health check was given is looked at; nothing is kept.

#include <string>
#include <string_view>

namespace qvd::health {

enum class PinWeakness { none, repeated, sequential, pattern };

// The characters (Unicode scalar values) of the PIN; a byte that starts no well-formed sequence
// counts as one character of its own.
std::u32string pin_characters(std::string_view pin);

PinWeakness analyze_pin_strength(std::u32string_view pin);

}  // namespace qvd::health
