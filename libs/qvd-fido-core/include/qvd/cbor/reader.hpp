#pragma once
// The strict CBOR reader. Every byte from a key or a user passes through it, so it checks every
// declared length and count against the bytes left before it allocates anything, bounds the
// nesting depth, and refuses trailing bytes.

#include <cstddef>
#include <cstdint>
#include <span>
#include <variant>

#include "qvd/cbor/value.hpp"
#include "qvd/result.hpp"

namespace qvd::cbor {

struct ReadOptions {
  std::size_t max_depth = 16;
  // CTAP2 canonical form: shortest integer and length encodings, no indefinite lengths,
  // map keys in canonical order.
  bool require_canonical = false;
  // Some keys list a getInfo option twice; their replies must still be read, entries kept in
  // wire order. Everywhere else a repeated map key is refused.
  bool allow_duplicate_keys = false;
  // Text a key sends (names of relying parties and users, getInfo entries) may be cut in the
  // middle of a character; such text is read with U+FFFD in place of every ill-formed sequence
  // instead of being refused.
  bool replace_invalid_utf8 = false;
};

// Decodes exactly one data item that spans the whole input. Error texts are English and name
// the byte offset, e.g. "truncated input at offset 12".
Result<Value> decode(std::span<const std::uint8_t> input, const ReadOptions& options = {});

// The data item at the start of the input and the number of bytes it spans; what follows is
// left to the caller (authenticator data carries a COSE key and then its extensions).
struct DecodedItem {
  Value value;
  std::size_t size = 0;
};
Result<DecodedItem> decode_first(std::span<const std::uint8_t> input, const ReadOptions& options = {});

// Why a read failed, for a caller that reports failures in a form of its own: the input ended
// before the item did, the nesting went deeper than allowed, or the bytes are no well-formed item.
enum class ReadFault : std::uint8_t { truncated, too_deep, malformed };
struct ReadFailure {
  ReadFault fault = ReadFault::malformed;
  std::size_t offset = 0;  // where the reader stood when it gave up
  Failure failure;
};
// decode_first, telling why it failed.
std::variant<DecodedItem, ReadFailure> decode_first_explained(std::span<const std::uint8_t> input,
                                                              const ReadOptions& options = {});

}  // namespace qvd::cbor
