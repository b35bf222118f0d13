#include "u2f/touch_polling.hpp"

#include <string>

#include "fido/coded_texts.hpp"

namespace qvd::u2f {

Result<void> TouchPolling::wait_before_next_attempt() {
  if (clock_.now() >= deadline_) return fail(FailureKind::Timeout, std::string(fido::kUserActionTimeout));
  clock_.sleep_for(kTouchPollPause);
  return {};
}

}  // namespace qvd::u2f
