// CTAP-shaped messages written in any entry order come out canonical, read back under the
// canonical mode, and equal the same message built in canonical order.

#include <gtest/gtest.h>

#include "cbor_test_support.hpp"
#include "qvd/cbor/reader.hpp"
#include "qvd/cbor/writer.hpp"

namespace qvd::cbor {
namespace {

using namespace qvd::cbor::testing;

ReadOptions canonical_options() {
  ReadOptions options;
  options.require_canonical = true;
  return options;
}

Value algorithm(std::int64_t alg) {
  return Value::map({{text_value("alg"), int_value(alg)}, {text_value("type"), text_value("public-key")}});
}

TEST(CtapRoundTrip, GetInfoLikeMapComesOutSortedAtEveryLevel) {
  const Value scrambled = Value::map({
      {int_value(20), int_value(8)},
      {int_value(4), Value::map({{text_value("clientPin"), Value::boolean(true)},
                                 {text_value("up"), Value::boolean(true)},
                                 {text_value("plat"), Value::boolean(false)},
                                 {text_value("rk"), Value::boolean(true)}})},
      {int_value(1), Value::array({text_value("U2F_V2"), text_value("FIDO_2_0"), text_value("FIDO_2_1")})},
      {int_value(10), Value::array({algorithm(-7), algorithm(-8)})},
      {int_value(3), bytes_value("2fc0579f811347eab116bb5a8db9202a")},
      {int_value(6), Value::array({int_value(2), int_value(1)})},
      {int_value(2), Value::array({text_value("credProtect"), text_value("hmac-secret")})},
      {int_value(5), int_value(1200)},
  });
  const Value sorted = Value::map({
      {int_value(1), Value::array({text_value("U2F_V2"), text_value("FIDO_2_0"), text_value("FIDO_2_1")})},
      {int_value(2), Value::array({text_value("credProtect"), text_value("hmac-secret")})},
      {int_value(3), bytes_value("2fc0579f811347eab116bb5a8db9202a")},
      {int_value(4), Value::map({{text_value("rk"), Value::boolean(true)},
                                 {text_value("up"), Value::boolean(true)},
                                 {text_value("plat"), Value::boolean(false)},
                                 {text_value("clientPin"), Value::boolean(true)}})},
      {int_value(5), int_value(1200)},
      {int_value(6), Value::array({int_value(2), int_value(1)})},
      {int_value(10), Value::array({Value::map({{text_value("alg"), int_value(-7)}, {text_value("type"), text_value("public-key")}}),
                                    Value::map({{text_value("alg"), int_value(-8)}, {text_value("type"), text_value("public-key")}})})},
      {int_value(20), int_value(8)},
  });

  const Bytes encoded = encode(scrambled);
  EXPECT_EQ(encoded, encode(sorted));
  const auto reread = decode(encoded, canonical_options());
  ASSERT_TRUE(reread.ok()) << reread.error();
  EXPECT_EQ(*reread, sorted);
  EXPECT_EQ(encode(*reread), encoded);

  // The options map on the wire: "rk", "up" (3 bytes each), "plat", then "clientPin".
  EXPECT_EQ(to_hex(encode(*reread->find(4))), "a462726bf5627570f564706c6174f469636c69656e7450696ef5");
}

TEST(CtapRoundTrip, CoseKeyLabelsComeOutAsOneThreeThenNegatives) {
  const Bytes x(32, 0x11);
  const Bytes y(32, 0x22);
  const Value key = Value::map({
      {int_value(-3), Value::bytes(y)},
      {int_value(-1), int_value(1)},
      {int_value(3), int_value(-7)},
      {int_value(-2), Value::bytes(x)},
      {int_value(1), int_value(2)},
  });
  const Bytes encoded = encode(key);
  EXPECT_EQ(to_hex(encoded), "a5010203262001215820" + to_hex(x) + "225820" + to_hex(y));

  const auto reread = decode(encoded, canonical_options());
  ASSERT_TRUE(reread.ok()) << reread.error();
  EXPECT_EQ(reread->find(1)->as_int(), 2);
  EXPECT_EQ(reread->find(3)->as_int(), -7);
  EXPECT_EQ(reread->find(-1)->as_int(), 1);
  EXPECT_EQ(*reread->find(-2)->as_bytes(), x);
  EXPECT_EQ(*reread->find(-3)->as_bytes(), y);
}

TEST(CtapRoundTrip, EveryKindOfItemSurvivesWriteAndCanonicalRead) {
  const Value everything = Value::array({
      uint_value(18446744073709551615u),
      negative_value(18446744073709551615u),
      bytes_value(""),
      text_value("\xe6\xb0\xb4"),
      // Already in canonical key order, since the reread map keeps the wire order.
      Value::map({{Value::boolean(true), Value(Undefined{})}, {Value::array({int_value(1)}), Value::map({})}}),
      tagged_value(55799, tagged_value(24, bytes_value("a0"))),
      Value::boolean(false),
      Value::null(),
      Value(Simple{16}),
      Value(Simple{200}),
      float_value(-4.1),
      float_value(100000.0),
      float_value(-0.0),
  });
  const auto reread = decode(encode(everything), canonical_options());
  ASSERT_TRUE(reread.ok()) << reread.error();
  EXPECT_EQ(*reread, everything);
}

}  // namespace
}  // namespace qvd::cbor
