#pragma once
// How the health check reads the failures of its steps, by the rules of the product over their
// texts: which end the whole run (a wrong or blocked PIN, so the page can say so), and which
// the live test reports as a PIN it could not use or a touch that never came.

#include <string_view>

namespace qvd::health {

// A wrong PIN, a blocked PIN or PIN authentication blocked until the key is plugged in again.
bool classify_pin_error(std::string_view text);

// The key refused to register without user verification.
bool says_pin_required(std::string_view text);

// The key gave up waiting for the user's touch.
bool says_touch_timed_out(std::string_view text);

}  // namespace qvd::health
