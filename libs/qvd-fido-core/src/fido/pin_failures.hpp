#pragma once
// Failures about the PIN that several requests share: the forced-PIN-change guard every
// operation runs before it uses a PIN, and setMinPinLength's answer to a key's status.

#include <cstdint>
#include <string_view>

#include "qvd/result.hpp"

namespace qvd::fido {

// Run before an operation uses a PIN the caller gave on an open CTAP2 client connection. A PIN
// that is empty after trimming white space passes; otherwise a key that demands a PIN change
// (getInfo forcePINChange) ends the operation with the FORCE_PIN_CHANGE text.
Result<void> check_forced_pin_change(std::string_view pin, bool key_demands_pin_change);

// setMinPinLength without a PIN, over the core's own transport: a non-zero status, written
// with format_ctap_response_status behind kMinPinLengthFailedLeadIn.
Failure min_pin_length_failure(std::uint8_t status);

}  // namespace qvd::fido
