#pragma once
// The raw console's records on their way between the page and the device service: the request
// as the page sends it, and the answer read back from the device service's JSON before it goes to
// the page.

#include "qvd/ctap_console.hpp"
#include "qvd/json.hpp"
#include "qvd/requests.hpp"
#include "qvd/result.hpp"

namespace zo::devtools {

// "commandType" and "payloadHex" texts; "cmdCode" 0 to 255 and "timeoutMs" a non-negative
// integer, each missing or null for none. Other members are skipped.
qvd::Result<qvd::CtapCommandRequest> read_ctap_command_request(const qvd::Json& request);

// The twelve members of the answer, "decodedCbor" taken as whatever JSON it holds.
qvd::Result<qvd::CtapCommandResponse> read_ctap_command_response(const qvd::Json& reply);

}  // namespace zo::devtools
