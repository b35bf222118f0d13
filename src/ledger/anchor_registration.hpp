#pragma once
// Making the connected key's anchor credential for a ledger record, by the registration policy:
// a PIN when one is given, else the key's built-in user verification, else, only when the caller
// allows it and the key has neither, a touch alone. The ledger's known anchors of the key's kind
// go with the request, so a key that already holds one answers ALREADY_REGISTERED.

#include <string_view>
#include <vector>

#include "device/client.hpp"
#include "device/readers/device_info.hpp"
#include "qvd/requests.hpp"
#include "qvd/result.hpp"

namespace zo::ledger {

// A PIN counts as given when it is not blank after trimming; it is sent as typed.
bool pin_given(const qvd::OptionalPin& pin);

// The anchor request for the key `info` describes, or the policy's refusal (TOUCH_ONLY_NOT_ALLOWED,
// PIN_REQUIRED, PIN_NOT_SET, FORCE_PIN_CHANGE) without asking the key.
qvd::Result<qvd::ServiceRequest> anchor_request(const device::DeviceInfoDto& info, std::vector<qvd::ByteString> known,
                                                const qvd::OptionalPin& pin, bool allow_touch_only);

// The new credential id or key handle; the refusal, or the device service's text unchanged.
qvd::Result<qvd::ByteString> register_anchor_credential(device::DeviceClient& client, const device::DeviceInfoDto& info,
                                                        std::vector<qvd::ByteString> known, const qvd::OptionalPin& pin,
                                                        bool allow_touch_only);

// Whether the anchor request failed because the key holds one of the known anchors: the product
// states this as the text holding "ALREADY_REGISTERED" anywhere.
bool is_already_registered_error(std::string_view text);

}  // namespace zo::ledger
