#pragma once
// The canonical CBOR writer (CTAP2 canonical form): shortest encodings, definite lengths,
// map keys sorted by length of their encoding first, then byte-wise.

#include <cstdint>

#include "qvd/cbor/major_type.hpp"
#include "qvd/cbor/value.hpp"

namespace qvd::cbor {

Bytes encode(const Value& value);

// One item's initial byte and argument in the shortest form, for a caller that writes what
// follows itself: the entries of a map whose order is part of what it shows, for one.
void append_head(Bytes& out, Major major, std::uint64_t argument);

}  // namespace qvd::cbor
