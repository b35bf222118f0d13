#pragma once
// startResetWizard: a key accepts a reset only just after it was powered up, so the wizard
// records the one connected key, waits for it to be unplugged and for a key to be inserted,
// checks that this is the key that left, and sends the reset while the user touches it. Each
// step is reported as a reset-progress event; a failure ends the wizard with an "error" event
// carrying its text.
//
// Waits poll the listed keys every 150 ms for at most 60 s each, without the device lock, and
// stop at the next poll once the request's cancel is stopped; a listing that fails changes
// nothing. The inserted key may sit at another path; opening it is retried as every open is.

#include "fido/request_context.hpp"
#include "qvd/result.hpp"

namespace qvd::fido {

Result<void> run_reset_wizard(const RequestContext& context);

}  // namespace qvd::fido
