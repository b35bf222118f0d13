#pragma once
// The anchor credentials of the ledger's records as the key is handed them. A record keeps its
// anchor's id as hexadecimal text; a key is handed only the anchors of its own kind, U2F key
// handles to a U2F-only key and credential ids to any other.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/key_record.hpp"
#include "qvd/requests.hpp"

namespace zo::ledger {

// The U2F kind is the protocol "u2f" exactly; every other text is of the FIDO2 kind.
bool is_u2f_protocol(std::string_view protocol);

// Two lower-case digits per byte: how a record names its anchor.
std::string anchor_hex(std::span<const std::uint8_t> bytes);

// The decoded anchors of the records of the kind asked for, in ledger order. Upper- and
// lower-case digits decode alike; a record whose id is not hexadecimal (an odd number of digits,
// another character) is left out.
std::vector<qvd::ByteString> collect_anchor_credentials(const std::vector<RegisteredKeyRecord>& records, bool u2f);

}  // namespace zo::ledger
