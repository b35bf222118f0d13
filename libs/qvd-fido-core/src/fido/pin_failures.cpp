#include "fido/pin_failures.hpp"

#include <string>

#include "fido/coded_texts.hpp"
#include "fido/failure_rules.hpp"
#include "fido/operation_texts.hpp"
#include "fido/response_status.hpp"
#include "qvd/text.hpp"

namespace qvd::fido {

Result<void> check_forced_pin_change(std::string_view pin, bool key_demands_pin_change) {
  if (trim_white_space(pin).empty() || !key_demands_pin_change) return {};
  return fail(std::string(kForcePinChange));
}

Failure min_pin_length_failure(std::uint8_t status) {
  return with_lead_in(kMinPinLengthFailedLeadIn, response_status_failure(status));
}

}  // namespace qvd::fido
