/*
 * Keeps the last ten key presses made without a command modifier and records the time when they
 * match the unlock keys; a later request takes that time and checks its age.
 */
#include "platform/unlock_key_sequence.hpp"

#include <algorithm>
#include <utility>

namespace zo::platform {
namespace {

std::string lower_case(std::string_view key) {
  std::string lowered(key);
  std::transform(lowered.begin(), lowered.end(), lowered.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  return lowered;
}

}  // namespace

void UnlockKeySequence::on_key_press(std::string_view key, bool command_modifier, Clock::time_point at) {
  if (command_modifier) return;
  const std::scoped_lock lock(mutex_);
  typed_.push_back(lower_case(key));
  if (typed_.size() > kDeveloperUnlockKeys.size()) typed_.pop_front();
  // The four-iterator comparison also compares lengths, so fewer than ten keys never match.
  if (std::equal(typed_.begin(), typed_.end(), kDeveloperUnlockKeys.begin(), kDeveloperUnlockKeys.end())) {
    typed_.clear();
    typed_at_ = at;
  }
}

bool UnlockKeySequence::take_typed_sequence(Clock::time_point now) {
  const std::scoped_lock lock(mutex_);
  // Cleared whatever the age check then says: a request six seconds after the last key is refused
  // and still uses the sequence up.
  const std::optional<Clock::time_point> typed_at = std::exchange(typed_at_, std::nullopt);
  return typed_at && *typed_at <= now && now - *typed_at <= kUnlockKeysValidFor;
}

UnlockKeySequence& process_unlock_key_sequence() {
  static auto* const sequence = new UnlockKeySequence();
  return *sequence;
}

}  // namespace zo::platform
