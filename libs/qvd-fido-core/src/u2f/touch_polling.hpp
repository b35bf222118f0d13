#pragma once
// Waiting for a touch the U2F way: the key answers "conditions not satisfied" until it is
// touched, and the request is repeated every 200 ms for up to 30 s.

#include <chrono>

#include "qvd/clock.hpp"
#include "qvd/result.hpp"

namespace qvd::u2f {

inline constexpr std::chrono::seconds kTouchWait{30};
inline constexpr std::chrono::milliseconds kTouchPollPause{200};

class TouchPolling {
 public:
  // The 30 s start now.
  explicit TouchPolling(Clock& clock) : clock_(clock), deadline_(clock.now() + kTouchWait) {}

  // Sleeps 200 ms when the deadline has not passed; once it has, fails as a Timeout with the
  // USER_ACTION_TIMEOUT text.
  Result<void> wait_before_next_attempt();

 private:
  Clock& clock_;
  Clock::time_point deadline_;
};

}  // namespace qvd::u2f
