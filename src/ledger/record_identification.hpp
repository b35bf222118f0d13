#pragma once
// Which record a key belongs to once it has said it holds one of the ledger's anchors (an
// anchor request answered ALREADY_REGISTERED): with one record of the key's kind it can only be
// that one, and the key is not asked again; with more, the key is asked which anchor is its own.

#include <optional>
#include <vector>

#include "device/client.hpp"
#include "ledger/key_record.hpp"
#include "qvd/requests.hpp"

namespace zo::ledger {

// How a U2F key is asked: by the check-only authentication alone, or confirmed by a touch.
enum class U2fAsking { silently, with_touch };

// The anchor among `known` that the key recognises; none when it recognises none or the request
// fails (the device client has logged why). A FIDO2 key is asked with identifyKey, which waits
// for a touch, with the PIN when one is given; a U2F key with identifyKeyU2fSilent or
// identifyKeyU2f as `u2f_asking` says.
std::optional<qvd::ByteString> recognised_anchor(device::DeviceClient& client, std::vector<qvd::ByteString> known,
                                                 bool u2f, const qvd::OptionalPin& pin, U2fAsking u2f_asking);

// The record, or none when the key cannot be asked, does not answer (no touch, a wrong PIN) or
// names an anchor no record of its kind has. A U2F key is asked silently; `known` is the list the
// anchor request was given.
std::optional<RegisteredKeyRecord> find_record_by_identify(device::DeviceClient& client,
                                                           const std::vector<RegisteredKeyRecord>& records,
                                                           const std::vector<qvd::ByteString>& known, bool u2f,
                                                           const qvd::OptionalPin& pin);

}  // namespace zo::ledger
