#include "qvd/cancel_signal.hpp"

namespace qvd {

std::stop_token CancelSignal::start() {
  std::lock_guard lock(lock_);
  source_ = std::stop_source();
  return source_.get_token();
}

void CancelSignal::request() {
  std::lock_guard lock(lock_);
  source_.request_stop();
}

bool CancelSignal::requested() const {
  std::lock_guard lock(lock_);
  return source_.stop_requested();
}

}  // namespace qvd
