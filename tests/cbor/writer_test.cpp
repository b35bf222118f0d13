// The canonical writer: shortest heads at every boundary, the narrowest exact float width,
// and map keys in canonical order.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "cbor_test_support.hpp"
#include "qvd/cbor/reader.hpp"
#include "qvd/cbor/writer.hpp"

namespace qvd::cbor {
namespace {

using namespace qvd::cbor::testing;

struct Encoding {
  Value value;
  std::string hex;
};

void expect_encodings(const std::vector<Encoding>& cases) {
  for (const Encoding& encoding : cases) {
    SCOPED_TRACE(encoding.hex);
    EXPECT_EQ(to_hex(encode(encoding.value)), encoding.hex);
  }
}

TEST(Writer, WritesIntegersInTheShortestHead) {
  expect_encodings({
      {int_value(0), "00"},
      {int_value(23), "17"},
      {int_value(24), "1818"},
      {int_value(255), "18ff"},
      {int_value(256), "190100"},
      {int_value(65535), "19ffff"},
      {int_value(65536), "1a00010000"},
      {int_value(4294967295), "1affffffff"},
      {int_value(4294967296), "1b0000000100000000"},
      {int_value(std::numeric_limits<std::int64_t>::max()), "1b7fffffffffffffff"},
      {uint_value(std::numeric_limits<std::uint64_t>::max()), "1bffffffffffffffff"},
      {int_value(-1), "20"},
      {int_value(-24), "37"},
      {int_value(-25), "3818"},
      {int_value(-256), "38ff"},
      {int_value(-257), "390100"},
      {int_value(std::numeric_limits<std::int64_t>::min()), "3b7fffffffffffffff"},
      {negative_value(std::numeric_limits<std::uint64_t>::max()), "3bffffffffffffffff"},
  });
}

std::string repeat_hex(const std::string& byte, std::size_t times) {
  std::string out;
  for (std::size_t i = 0; i < times; ++i) out += byte;
  return out;
}

TEST(Writer, WritesLengthsInTheShortestHead) {
  expect_encodings({
      {text_value(std::string(23, 'a')), "77" + repeat_hex("61", 23)},
      {text_value(std::string(24, 'a')), "7818" + repeat_hex("61", 24)},
      {Value::bytes(Bytes(255, 0)), "58ff" + repeat_hex("00", 255)},
      {Value::bytes(Bytes(256, 0)), "590100" + repeat_hex("00", 256)},
      {Value::array(Array(23, int_value(0))), "97" + repeat_hex("00", 23)},
      {Value::array(Array(24, int_value(0))), "9818" + repeat_hex("00", 24)},
      {Value::map(Map(24, {int_value(0), int_value(0)})), "b818" + repeat_hex("0000", 24)},
  });
}

TEST(Writer, WritesFloatsInTheNarrowestExactWidth) {
  expect_encodings({
      {float_value(0.0), "f90000"},
      {float_value(-0.0), "f98000"},
      {float_value(1.5), "f93e00"},
      {float_value(65504.0), "f97bff"},                            // largest half
      {float_value(65505.0), "fa477fe100"},                        // just past half precision
      {float_value(65520.0), "fa477ff000"},                        // rounds to half infinity, so single
      {float_value(0.00006103515625), "f90400"},                   // smallest normal half
      {float_value(std::ldexp(1.0, -14) + std::ldexp(1.0, -24)), "f90401"},
      {float_value(std::ldexp(1023.0, -24)), "f903ff"},            // largest half subnormal
      {float_value(std::ldexp(3.0, -24)), "f90003"},
      {float_value(std::ldexp(1.0, -24)), "f90001"},               // smallest half subnormal
      {float_value(std::ldexp(1.0, -25)), "fa33000000"},           // below half range
      {float_value(std::ldexp(3.0, -25)), "fa33c00000"},           // between half subnormals
      {float_value(std::ldexp(1.0, -130)), "fa00080000"},          // single subnormal
      {float_value(std::ldexp(1.0, -149)), "fa00000001"},          // smallest single subnormal
      {float_value(1.0 + std::ldexp(1.0, -23)), "fa3f800001"},
      {float_value(1.0 + std::ldexp(1.0, -24)), "fb3ff0000010000000"},
      {float_value(0.1), "fb3fb999999999999a"},
      {float_value(std::ldexp(1.0, 128)), "fb47f0000000000000"},  // beyond single range
      {float_value(1.0e300), "fb7e37e43c8800759c"},
      {float_value(INFINITY), "f97c00"},
      {float_value(-INFINITY), "f9fc00"},
      {float_value(std::numeric_limits<double>::quiet_NaN()), "f97e00"},
      {float_value(-std::numeric_limits<double>::quiet_NaN()), "f97e00"},
  });
}

TEST(Writer, WritesTagsAndSimpleValuesWithTheirItems) {
  expect_encodings({
      {Value::boolean(false), "f4"},
      {Value::boolean(true), "f5"},
      {Value::null(), "f6"},
      {Value(Undefined{}), "f7"},
      {Value(Simple{0}), "e0"},
      {Value(Simple{19}), "f3"},
      {Value(Simple{32}), "f820"},
      {Value(Simple{255}), "f8ff"},
      {tagged_value(1, int_value(1363896240)), "c11a514b67b0"},
      {tagged_value(24, bytes_value("a0")), "d81841a0"},
      {tagged_value(0x10000, text_value("a")), "da000100006161"},
      {tagged_value(1, tagged_value(2, Value::array({}))), "c1c280"},
      {Value(Tagged{7, nullptr}), "c7f6"},
  });
}

// Keys are ordered by their encoding: shorter first, then byte-wise; values follow their keys.
struct KeyOrder {
  std::string name;
  std::vector<Value> given;
  std::vector<Value> written;
};

TEST(Writer, SortsMapKeysInCanonicalOrder) {
  const std::vector<KeyOrder> cases = {
      {"small integers",
       {int_value(-1), int_value(1), int_value(24), int_value(-25), int_value(0), int_value(23)},
       {int_value(0), int_value(1), int_value(23), int_value(-1), int_value(24), int_value(-25)}},
      {"COSE key labels",
       {int_value(-3), int_value(-2), int_value(-1), int_value(3), int_value(1)},
       {int_value(1), int_value(3), int_value(-1), int_value(-2), int_value(-3)}},
      {"option names",
       {text_value("up"), text_value("clientPin"), text_value("rk"), text_value("plat"), text_value("uv")},
       {text_value("rk"), text_value("up"), text_value("uv"), text_value("plat"), text_value("clientPin")}},
      {"mixed types",
       {text_value("aa"), text_value("b"), int_value(100), int_value(-1), int_value(10), Value::boolean(false),
        bytes_value("00"), Value::array({int_value(0)})},
       {int_value(10), int_value(-1), Value::boolean(false), int_value(100), bytes_value("00"), text_value("b"),
        Value::array({int_value(0)}), text_value("aa")}},
      {"equal lengths compare byte-wise",
       {int_value(1000), text_value("ab"), int_value(-1000), bytes_value("0102")},
       {int_value(1000), int_value(-1000), bytes_value("0102"), text_value("ab")}},
  };
  for (const KeyOrder& order : cases) {
    SCOPED_TRACE(order.name);
    Map entries;
    for (std::size_t i = 0; i < order.given.size(); ++i) entries.emplace_back(order.given[i], int_value(static_cast<std::int64_t>(i)));
    const auto reread = decode(encode(Value::map(entries)));
    ASSERT_TRUE(reread.ok()) << reread.error();
    ASSERT_EQ(reread->as_map()->size(), order.written.size());
    for (std::size_t i = 0; i < order.written.size(); ++i) {
      const auto& [key, value] = (*reread->as_map())[i];
      EXPECT_EQ(key, order.written[i]) << "position " << i;
      // Each value still belongs to its key.
      const auto given_index = static_cast<std::size_t>(*value.as_int());
      EXPECT_EQ(order.given[given_index], key);
    }
  }
}

TEST(Writer, KeepsTheGivenOrderOfEqualKeys) {
  const Value map = Value::map({{int_value(2), text_value("x")},
                                {int_value(1), text_value("first")},
                                {int_value(1), text_value("second")}});
  EXPECT_EQ(to_hex(encode(map)), "a30165666972737401667365636f6e64026178");
}

TEST(Writer, SortsNestedMapsToo) {
  const Value map = Value::map({{int_value(2), Value::map({{int_value(-1), int_value(0)}, {int_value(1), int_value(0)}})},
                                {int_value(1), Value::array({Value::map({{text_value("b"), int_value(0)}, {text_value("a"), int_value(0)}})})}});
  EXPECT_EQ(to_hex(encode(map)), "a20181a261610061620002a201002000");
}

// A caller that writes a map's entries in an order of its own takes only the head: it goes after
// what the buffer holds, in the same shortest form as the heads encode() writes.
TEST(Writer, AppendsAHeadOfItsOwn) {
  const struct {
    Major major;
    std::uint64_t argument;
    std::string hex;
  } cases[] = {
      {kMap, 23, "ffb7"},
      {kMap, 24, "ffb818"},
      {kMap, 256, "ffb90100"},
      {kMap, 65536, "ffba00010000"},
      {kArray, 0, "ff80"},
      {kTextString, 255, "ff78ff"},
      {kUnsigned, 4294967296, "ff1b0000000100000000"},
  };
  for (const auto& head : cases) {
    SCOPED_TRACE(head.hex);
    Bytes out{0xff};
    append_head(out, head.major, head.argument);
    EXPECT_EQ(to_hex(out), head.hex);
  }
}

}  // namespace
}  // namespace qvd::cbor
