#pragma once
// The eight CBOR major types, as the top three bits of an item's initial byte.

#include <cstdint>

namespace qvd::cbor {

enum Major : std::uint8_t {
  kUnsigned = 0,
  kNegative = 1,
  kByteString = 2,
  kTextString = 3,
  kArray = 4,
  kMap = 5,
  kTag = 6,
  kSimple = 7,
};

}  // namespace qvd::cbor
