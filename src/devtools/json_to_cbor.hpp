#pragma once
// JSON to CBOR for the converter: definite lengths, the shortest heads, floats in the shortest
// of half, single and double precision that holds them exactly, and map entries in the object's
// own order (by name), not in CTAP's canonical order.

#include <nlohmann/json.hpp>

#include "qvd/cbor/value.hpp"

namespace zo::devtools {

qvd::cbor::Bytes json_to_cbor(const nlohmann::json& value);

}  // namespace zo::devtools
