#pragma once
// The "response_status err = 0x.." form in which the core's own exchanges (setMinPinLength
// without a PIN, and the makeCredential of later operations) write a key's status. It names
// only a short list of statuses, with the same names the CTAP2 client writes.

#include <cstdint>
#include <string>

#include "qvd/result.hpp"

namespace qvd::fido {

// "response_status err = 0x{:02X} {}"; a status the short list does not name ends right after
// its two digits.
std::string format_ctap_response_status(std::uint8_t status);

// That text as a KeyStatus failure carrying the status.
Failure response_status_failure(std::uint8_t status);

}  // namespace qvd::fido
