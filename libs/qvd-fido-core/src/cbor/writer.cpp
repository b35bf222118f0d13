/*
 * Serialises a value tree to CBOR bytes, with the shortest heads and with map entries in the CTAP2
 * key order. encode() starts an empty buffer and write_item appends to it, recursing through
 * arrays, maps and tags, so the output grows strictly front to back. Maps are the exception: their
 * keys are first encoded into buffers of their own, because the order depends on the encoded
 * bytes.
 */
#include "qvd/cbor/writer.hpp"

#include <algorithm>
#include <numeric>
#include <type_traits>

#include "cbor/float_form.hpp"

namespace qvd::cbor {
namespace {

void append_big_endian(Bytes& out, std::uint64_t value, int width) {
  // Highest byte first: 0x1234 with width 2 is shifted by 8, then by 0, giving 12 34.
  for (int shift = (width - 1) * 8; shift >= 0; shift -= 8) {
    out.push_back(static_cast<std::uint8_t>(value >> shift));
  }
}

void write_float(Bytes& out, double value) {
  const FloatForm form = shortest_float_form(value);
  out.push_back(static_cast<std::uint8_t>((kSimple << 5) | form.additional_info));
  // Additional info 25, 26 and 27 announce 2, 4 and 8 bytes, which is 1 shifted left by 1, 2 and
  // 3.
  append_big_endian(out, form.bits, 1 << (form.additional_info - 24));
}

// CTAP2 canonical key order: the shorter encoding first, then byte-wise.
bool canonical_key_less(const Bytes& left, const Bytes& right) {
  // Length outranks content: -1 (20) goes before 24 (18 18), although 0x18 is less than 0x20.
  if (left.size() != right.size()) return left.size() < right.size();
  return left < right;
}

void write_item(Bytes& out, const Value& value);

void write_map(Bytes& out, const Map& entries) {
  // Each key is encoded once; the sort compares these buffers and the output copies them.
  std::vector<Bytes> keys;
  keys.reserve(entries.size());
  for (const auto& entry : entries) {
    Bytes key;
    write_item(key, entry.first);
    keys.push_back(std::move(key));
  }
  // Sorting positions leaves the caller's entries untouched and keeps keys[i] paired with
  // entries[i].
  std::vector<std::size_t> order(entries.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  // Stable, so that entries with equal keys keep the order they were given in.
  std::stable_sort(order.begin(), order.end(),
                   [&keys](std::size_t a, std::size_t b) { return canonical_key_less(keys[a], keys[b]); });
  append_head(out, kMap, entries.size());
  for (const std::size_t index : order) {
    out.insert(out.end(), keys[index].begin(), keys[index].end());
    write_item(out, entries[index].second);
  }
}

void write_item(Bytes& out, const Value& value) {
  std::visit(
      [&out](const auto& item) {
        using T = std::decay_t<decltype(item)>;
        if constexpr (std::is_same_v<T, Unsigned>) {
          append_head(out, kUnsigned, item.value);
        } else if constexpr (std::is_same_v<T, Negative>) {
          append_head(out, kNegative, item.argument);
        } else if constexpr (std::is_same_v<T, Bytes>) {
          append_head(out, kByteString, item.size());
          out.insert(out.end(), item.begin(), item.end());
        } else if constexpr (std::is_same_v<T, std::string>) {
          // The head counts bytes, not characters, as CBOR requires for text.
          append_head(out, kTextString, item.size());
          out.insert(out.end(), item.begin(), item.end());
        } else if constexpr (std::is_same_v<T, Array>) {
          append_head(out, kArray, item.size());
          for (const Value& element : item) write_item(out, element);
        } else if constexpr (std::is_same_v<T, Map>) {
          write_map(out, item);
        } else if constexpr (std::is_same_v<T, Tagged>) {
          append_head(out, kTag, item.tag);
          // A tag built without an item encloses null rather than producing a broken item.
          if (item.item) {
            write_item(out, *item.item);
          } else {
            append_head(out, kSimple, 22);
          }
        } else if constexpr (std::is_same_v<T, bool>) {
          append_head(out, kSimple, item ? 21 : 20);
        } else if constexpr (std::is_same_v<T, Null>) {
          append_head(out, kSimple, 22);
        } else if constexpr (std::is_same_v<T, Undefined>) {
          append_head(out, kSimple, 23);
        } else if constexpr (std::is_same_v<T, Simple>) {
          // Values 0-19 fit the initial byte, 32-255 take one more byte; 20-31 are not
          // Simple values (the reader never makes them).
          append_head(out, kSimple, item.value);
        } else {
          // A new alternative in the storage stops the build here until it gets a branch of its
          // own.
          static_assert(std::is_same_v<T, double>);
          write_float(out, item);
        }
      },
      value.storage());
}

}  // namespace

void append_head(Bytes& out, Major major, std::uint64_t argument) {
  const auto initial = static_cast<std::uint8_t>(major << 5);
  // Picks the smallest form that holds the argument. For an unsigned integer 23 gives 17, 24 gives
  // 18 18 and 500 gives 19 01 f4. Canonical output and the key order in write_map both rely on
  // this.
  if (argument < 24) {
    out.push_back(static_cast<std::uint8_t>(initial | argument));
  } else if (argument <= 0xff) {
    out.push_back(initial | 24);
    append_big_endian(out, argument, 1);
  } else if (argument <= 0xffff) {
    out.push_back(initial | 25);
    append_big_endian(out, argument, 2);
  } else if (argument <= 0xffffffff) {
    out.push_back(initial | 26);
    append_big_endian(out, argument, 4);
  } else {
    out.push_back(initial | 27);
    append_big_endian(out, argument, 8);
  }
}

Bytes encode(const Value& value) {
  Bytes out;
  write_item(out, value);
  return out;
}

}  // namespace qvd::cbor
