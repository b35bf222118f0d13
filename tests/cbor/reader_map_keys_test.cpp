// Repeated map keys: refused by default wherever they occur, kept in wire order when the
// caller allows them (some keys list a getInfo option twice).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cbor_test_support.hpp"
#include "qvd/cbor/reader.hpp"

namespace qvd::cbor {
namespace {

using namespace qvd::cbor::testing;

struct Repeat {
  std::string name;
  std::string hex;
  std::size_t offset;  // of the repeated key
};

const std::vector<Repeat>& repeats() {
  static const std::vector<Repeat> kRepeats = {
      {"integer key twice", "a2 0101 0102", 3},
      {"text key twice", "a2 616100 616101", 4},
      {"repeat not next to its twin", "a3 0100 0200 0100", 5},
      {"same key written longer", "a2 0100 180100", 3},
      {"same text key from chunks", "a2 626162 00 7f6161 6162ff 01", 5},
      {"repeat in a nested map", "a1 01 a2 6272 6bf5 6272 6bf4", 7},
      {"repeat in an indefinite map", "bf 0100 0100 ff", 3},
  };
  return kRepeats;
}

TEST(ReaderMapKeys, RefusesRepeatedKeysByDefault) {
  for (const Repeat& repeat : repeats()) {
    SCOPED_TRACE(repeat.name);
    const auto refused = decode(from_hex(repeat.hex));
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "duplicate map key at offset " + std::to_string(repeat.offset));
  }
}

TEST(ReaderMapKeys, KeepsRepeatedKeysInWireOrderWhenAllowed) {
  ReadOptions options;
  options.allow_duplicate_keys = true;
  for (const Repeat& repeat : repeats()) {
    SCOPED_TRACE(repeat.name);
    const auto decoded = decode(from_hex(repeat.hex), options);
    EXPECT_TRUE(decoded.ok()) << decoded.error();
  }

  // An options map listing "rk" twice: both entries stay, in the order the key sent them.
  const auto info = decode(from_hex("a1 04 a3 6272 6bf5 62757 0f5 6272 6bf4"), options);
  ASSERT_TRUE(info.ok()) << info.error();
  const Value* key_options = info->find(4);
  ASSERT_NE(key_options, nullptr);
  const Map expected = {{text_value("rk"), Value::boolean(true)},
                        {text_value("up"), Value::boolean(true)},
                        {text_value("rk"), Value::boolean(false)}};
  EXPECT_EQ(*key_options->as_map(), expected);
}

TEST(ReaderMapKeys, DistinctKeysOfEqualLookingValuesAreNotRepeats) {
  for (const std::string hex : {
           "a2 0100 f93c0000",    // 1 and 1.0
           "a2 f9000000 f9800000",  // 0.0 and -0.0
           "a2 4161 00 6161 00",  // h'61' and "a"
           "a2 00 00 20 00",      // 0 and -1
           "a2 01 a1 0100 02 00", // a nested map may reuse its parent's keys
       }) {
    SCOPED_TRACE(hex);
    const auto decoded = decode(from_hex(hex));
    EXPECT_TRUE(decoded.ok()) << decoded.error();
  }
}

}  // namespace
}  // namespace qvd::cbor
