#pragma once
// The canonical CBOR writer (CTAP2 canonical form): shortest encodings, definite lengths,
// map keys sorted by length of their encoding first, then byte-wise.

#include "qvd/cbor/value.hpp"

namespace qvd::cbor {

Bytes encode(const Value& value);

}  // namespace qvd::cbor
