#pragma once
// For the core's own makeCredential and PIN-token exchanges, which wait for a touch: a failure
// that timed out (the transport's budget, or the U2F touch wait) becomes the
// USER_ACTION_TIMEOUT text. Decided by the failure's kind; its text may say anything.

#include "qvd/result.hpp"

namespace qvd::fido {

// A Timeout failure told with the USER_ACTION_TIMEOUT text; any other failure unchanged.
Failure map_touch_timeout_error(Failure failure);

}  // namespace qvd::fido
