#pragma once
// Touches on the key, scripted by tests on the key's clock. A touch made at some moment is
// latched until a request that needs user presence takes it; one touch serves one request.
// A denial (the user refusing on a key that can tell, say by a long press) is latched the same
// way, but only a request that waits for the user (a TouchWait) takes it.
// The latch is RAM: touches and denials made before a power-up are lost with it.

#include <optional>
#include <set>

#include "qvd/clock.hpp"

namespace softkey {

class UserPresence {
 public:
  using time_point = qvd::Clock::time_point;
  enum class Answer { Touch, Denial };

  void touch_at(time_point at) { touches_.insert(at); }
  void deny_at(time_point at) { denials_.insert(at); }
  // Takes the earliest touch made by `now`; false when there is none.
  bool take(time_point now) { return take_earliest(touches_, now); }
  // Takes the earliest touch or denial made by `now`; a touch wins a tie.
  std::optional<Answer> take_answer(time_point now) {
    const auto touch = earliest(touches_);
    const auto denial = earliest(denials_);
    if (touch && (!denial || *touch <= *denial)) return take(now) ? std::optional(Answer::Touch) : std::nullopt;
    return take_earliest(denials_, now) ? std::optional(Answer::Denial) : std::nullopt;
  }
  // When the earliest touch or denial not yet taken is (or was) made.
  std::optional<time_point> next_answer() const {
    const auto touch = earliest(touches_);
    const auto denial = earliest(denials_);
    if (!touch || (denial && *denial < *touch)) return denial;
    return touch;
  }
  void power_up(time_point now) {
    touches_.erase(touches_.begin(), touches_.lower_bound(now));
    denials_.erase(denials_.begin(), denials_.lower_bound(now));
  }

 private:
  static std::optional<time_point> earliest(const std::multiset<time_point>& events) {
    if (events.empty()) return std::nullopt;
    return *events.begin();
  }
  static bool take_earliest(std::multiset<time_point>& events, time_point now) {
    if (events.empty() || *events.begin() > now) return false;
    events.erase(events.begin());
    return true;
  }

  std::multiset<time_point> touches_;
  std::multiset<time_point> denials_;
};

}  // namespace softkey
