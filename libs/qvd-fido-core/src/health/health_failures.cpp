#include "health/health_failures.hpp"

#include <algorithm>
#include <span>

#include "fido/rule_needles.hpp"

namespace qvd::health {
namespace {

using namespace ctap2;
using fido::kStatusOrCodeNeedles;

// "PUAT_REQUIRED" is what CTAP 2.1 calls 0x36.
constexpr std::string_view kPinRequiredNeedles[] = {status_hex(kErrPinRequired), "PIN_REQUIRED", "PUAT_REQUIRED"};
constexpr std::string_view kTouchTimeoutNeedles[] = {status_hex(kErrUserActionTimeout), status_hex(kErrActionTimeout),
                                                     "USER_ACTION_TIMEOUT", "ACTION_TIMEOUT"};

bool holds_any(std::string_view text, std::span<const std::string_view> needles) {
  return std::any_of(needles.begin(), needles.end(),
                     [&](std::string_view needle) { return text.find(needle) != std::string_view::npos; });
}

}  // namespace

bool classify_pin_error(std::string_view text) {
  return holds_any(text, kStatusOrCodeNeedles<kErrPinInvalid>) || holds_any(text, kStatusOrCodeNeedles<kErrPinBlocked>) ||
         holds_any(text, kStatusOrCodeNeedles<kErrPinAuthBlocked>);
}

bool says_pin_required(std::string_view text) { return holds_any(text, kPinRequiredNeedles); }

bool says_touch_timed_out(std::string_view text) { return holds_any(text, kTouchTimeoutNeedles); }

}  // namespace qvd::health
