#pragma once
// The raw CTAP console: one hand-made CTAPHID message to the selected key over a channel of its
// own, and everything that crossed the wire. Any command byte and any payload go out; what comes
// back is shown as it came (keep-alives, ERROR packets, replies cut short), checked only for its
// channel.
//
// The device lock is held from before the key is resolved until the key is closed. The reply
// may take floor(timeoutMs / 100) + 10 reads of 100 ms (160 without timeoutMs); timeoutMs is
// clamped at 120 s, since the lock is held throughout. A reply not finished by then is followed
// by CTAPHID_CANCEL, so that a request waiting for a touch (a raw reset) cannot complete after
// the console has given up on it; a reply the key still sends in the second after that is what
// the key did, and is answered, unless it only confirms the cancel.

#include "qvd/ctap_console.hpp"
#include "qvd/requests.hpp"
#include "qvd/result.hpp"
#include "qvd/service.hpp"

namespace qvd::console {

Result<CtapCommandResponse> run_raw_ctap_command(DeviceService& service, const CtapCommandRequest& request,
                                                 const EventSink& events);

}  // namespace qvd::console
