#pragma once
// Recognises the ten keys that switch developer mode on, as the window itself saw them pressed.
// The page recognises the same keys and then asks the shell to switch developer mode on; the
// shell agrees only when it saw them too, shortly before. A script in the page can make DOM key
// events but never the window's own, so it cannot switch developer mode on by itself.
//
// Key values are compared in lower case (Caps Lock does not matter, Shift records its own key).
// A press with Ctrl, Alt, Meta or Super held, or of one of those keys alone, leaves what was
// typed as it was, as the page ignores it. Safe from any thread.

#include <array>
#include <chrono>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace zo::platform {

inline constexpr std::array<std::string_view, 10> kDeveloperUnlockKeys = {
    "home", "home", "end", "end", "insert", "delete", "insert", "delete", "q", "m"};

// How long after its last key a typed sequence still switches developer mode on: the page asks
// at once, so this only has to cover a busy main loop.
inline constexpr std::chrono::seconds kUnlockKeysValidFor{5};

class UnlockKeySequence {
 public:
  using Clock = std::chrono::steady_clock;

  // A key pressed in the window, by its key value ("Home", "q", "Shift"); `command_modifier`:
  // Ctrl, Alt, Meta or Super held, or the press is of one of them.
  void on_key_press(std::string_view key, bool command_modifier, Clock::time_point at);

  // Whether the whole sequence was typed within kUnlockKeysValidFor before `now`. A sequence
  // counts once: it is used up by the call that finds it.
  bool take_typed_sequence(Clock::time_point now);

 private:
  std::mutex mutex_;
  std::deque<std::string> typed_;  // the last keys, at most as many as the sequence has
  std::optional<Clock::time_point> typed_at_;
};

// The window's one recogniser: made on first use, never destroyed.
UnlockKeySequence& process_unlock_key_sequence();

}  // namespace zo::platform
