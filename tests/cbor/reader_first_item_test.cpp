// Reading the item at the start of the input and leaving the rest: how authenticator data is
// cut into its COSE key and its extensions.

#include <gtest/gtest.h>

#include "cbor_test_support.hpp"
#include "qvd/cbor/reader.hpp"

namespace qvd::cbor {
namespace {

using namespace qvd::cbor::testing;

TEST(DecodeFirst, TellsHowManyBytesTheFirstItemSpans) {
  struct Case {
    std::string input;
    std::size_t size;
  };
  const Case cases[] = {
      {"01", 1},
      {"a10102" "ff", 3},        // a map, then a byte that is not read
      {"43010203" "a0", 4},       // a byte string, then another item
      {"9f0102ff" "00", 4},       // an indefinite array ends at its break
      {"a2" "6161f5" "6162f4" "a1", 7},
  };
  for (const Case& c : cases) {
    const Bytes input = from_hex(c.input);
    auto item = decode_first(input);
    ASSERT_TRUE(item.ok()) << c.input << ": " << item.error();
    EXPECT_EQ(item->size, c.size) << c.input;
    EXPECT_EQ(item->value, decode(std::span(input).first(c.size)).value()) << c.input;
  }
}

TEST(DecodeFirst, RefusesWhatTheWholeReaderRefuses) {
  for (const std::string input : {"", "43 0102", "a2 0101 0101", "818181818181818181818181818181818101"}) {
    EXPECT_FALSE(decode_first(from_hex(input)).ok()) << input;
  }
  EXPECT_TRUE(decode_first(from_hex("a2 0101 0101"), {.allow_duplicate_keys = true}).ok());
}

}  // namespace
}  // namespace qvd::cbor
