#pragma once
// A CBOR reply body as the console shows it: JSON, byte strings as hexadecimal, and the integer
// keys 1 to 21 of every map labelled with the authenticatorGetInfo member names ("01 (versions)"),
// whatever command was sent, since getInfo is what people read at a console most.

#include <cstdint>
#include <span>

#include "qvd/cbor/value.hpp"
#include "qvd/json.hpp"

namespace qvd::console {

// Integers between -2^63 and 2^64-1 are JSON numbers, the rest decimal texts; NaN and the
// infinities are null; a tag is {"_cborTag": n, "value": …}; map members are ordered by their key
// texts in byte order, a key text given twice keeping the later value. A key that is neither an
// integer, a byte string nor a text is written in CBOR diagnostic notation ("[1, 2]", "true").
Json cbor_to_console_json(const cbor::Value& value);

// The reply body after the status byte read as one data item (nesting up to 256 levels, bytes
// after the item ignored, text cut in a character shown with U+FFFD), converted; null when it
// does not decode.
Json decode_console_cbor(std::span<const std::uint8_t> body);

}  // namespace qvd::console
