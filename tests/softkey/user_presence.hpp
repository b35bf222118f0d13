#pragma once
// Touches on the key, scripted by tests on the key's clock. A touch made at some moment is
// latched until a request that needs user presence takes it; one touch serves one request.
// The latch is RAM: touches made before a power-up are lost with it.

#include <optional>
#include <set>

#include "qvd/clock.hpp"

namespace softkey {

class UserPresence {
 public:
  using time_point = qvd::Clock::time_point;

  void touch_at(time_point at) { touches_.insert(at); }
  // Takes the earliest touch made by `now`; false when there is none.
  bool take(time_point now) {
    if (touches_.empty() || *touches_.begin() > now) return false;
    touches_.erase(touches_.begin());
    return true;
  }
  // The earliest touch not yet taken, made or still to come.
  std::optional<time_point> next_touch() const {
    if (touches_.empty()) return std::nullopt;
    return *touches_.begin();
  }
  void power_up(time_point now) { touches_.erase(touches_.begin(), touches_.lower_bound(now)); }

 private:
  std::multiset<time_point> touches_;
};

}  // namespace softkey
