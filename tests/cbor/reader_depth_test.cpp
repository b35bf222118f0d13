// The nesting bound: arrays, maps and tags each count one level, the bound itself is allowed
// and one more level is refused at the offset of the container that goes too deep.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cbor_test_support.hpp"
#include "qvd/cbor/reader.hpp"

namespace qvd::cbor {
namespace {

using namespace qvd::cbor::testing;

struct Nesting {
  std::string name;
  std::string opener;  // hex of the containers opened by one repetition
  std::string closer;  // hex closing one repetition, repeated after the innermost item
  std::size_t levels_per_opener;
};

const std::vector<Nesting>& nestings() {
  static const std::vector<Nesting> kNestings = {
      {"arrays", "81", "", 1},
      {"indefinite arrays", "9f", "ff", 1},
      {"maps as values", "a100", "", 1},
      {"indefinite maps", "bf00", "ff", 1},
      {"tags", "c1", "", 1},
      {"array, map and tag in turn", "81a100c1", "", 3},
  };
  return kNestings;
}

std::string repeat(const std::string& hex, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += hex;
  return out;
}

Bytes nested(const Nesting& nesting, std::size_t repetitions) {
  return from_hex(repeat(nesting.opener, repetitions) + "00" + repeat(nesting.closer, repetitions));
}

TEST(ReaderDepth, AllowsTheBoundAndRefusesOneLevelMore) {
  for (const std::size_t max_depth : {std::size_t{3}, std::size_t{6}, std::size_t{16}, std::size_t{256}}) {
    for (const Nesting& nesting : nestings()) {
      SCOPED_TRACE(nesting.name + ", bound " + std::to_string(max_depth));
      if (max_depth % nesting.levels_per_opener != 0) continue;
      ReadOptions options;
      options.max_depth = max_depth;
      const std::size_t repetitions = max_depth / nesting.levels_per_opener;

      const auto at_bound = decode(nested(nesting, repetitions), options);
      EXPECT_TRUE(at_bound.ok()) << at_bound.error();

      const auto too_deep = decode(nested(nesting, repetitions + 1), options);
      ASSERT_FALSE(too_deep.ok());
      // The refused container opens right after the allowed levels.
      const std::size_t offset = nesting.opener.size() / 2 * repetitions;
      EXPECT_EQ(too_deep.error(),
                "nesting deeper than " + std::to_string(max_depth) + " at offset " + std::to_string(offset));
    }
  }
}

TEST(ReaderDepth, DefaultBoundIsSixteen) {
  EXPECT_TRUE(decode(from_hex(repeat("81", 16) + "00")).ok());
  const auto too_deep = decode(from_hex(repeat("81", 17) + "00"));
  ASSERT_FALSE(too_deep.ok());
  EXPECT_EQ(too_deep.error(), "nesting deeper than 16 at offset 16");
}

TEST(ReaderDepth, BoundZeroAllowsOnlyPlainItems) {
  ReadOptions options;
  options.max_depth = 0;
  EXPECT_TRUE(decode(from_hex("6449455446"), options).ok());
  EXPECT_TRUE(decode(from_hex("5f4101ff"), options).ok());  // string chunks are not nesting
  for (const std::string hex : {"80", "a0", "c100"}) {
    const auto refused = decode(from_hex(hex), options);
    ASSERT_FALSE(refused.ok()) << hex;
    EXPECT_EQ(refused.error(), "nesting deeper than 0 at offset 0");
  }
}

TEST(ReaderDepth, VeryDeepInputIsRefusedWithoutDescending) {
  const Bytes deep(1'000'000, 0x81);
  const auto refused = decode(deep);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "nesting deeper than 16 at offset 16");
}

}  // namespace
}  // namespace qvd::cbor
