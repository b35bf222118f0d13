// The examples of encoded data items from RFC 8949 Appendix A: each decodes to the listed value
// and re-encodes to its canonical form (the same bytes, where the example is canonical).

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "cbor_test_support.hpp"
#include "qvd/cbor/reader.hpp"
#include "qvd/cbor/writer.hpp"

namespace qvd::cbor {
namespace {

using namespace qvd::cbor::testing;

struct Example {
  std::string hex;
  Value expected;
  std::string canonical_hex;  // empty: the example itself is canonical
};

Value one_to_25() {
  Array numbers;
  for (int i = 1; i <= 25; ++i) numbers.push_back(int_value(i));
  return Value::array(std::move(numbers));
}

Value one_two_three_four_five() {
  return Value::array({int_value(1), Value::array({int_value(2), int_value(3)}),
                       Value::array({int_value(4), int_value(5)})});
}

std::vector<Example> appendix_a() {
  return {
      {"00", int_value(0), ""},
      {"01", int_value(1), ""},
      {"0a", int_value(10), ""},
      {"17", int_value(23), ""},
      {"1818", int_value(24), ""},
      {"1819", int_value(25), ""},
      {"1864", int_value(100), ""},
      {"1903e8", int_value(1000), ""},
      {"1a000f4240", int_value(1000000), ""},
      {"1b000000e8d4a51000", int_value(1000000000000), ""},
      {"1bffffffffffffffff", uint_value(18446744073709551615u), ""},
      {"c249010000000000000000", tagged_value(2, bytes_value("010000000000000000")), ""},
      {"3bffffffffffffffff", negative_value(18446744073709551615u), ""},
      {"c349010000000000000000", tagged_value(3, bytes_value("010000000000000000")), ""},
      {"20", int_value(-1), ""},
      {"29", int_value(-10), ""},
      {"3863", int_value(-100), ""},
      {"3903e7", int_value(-1000), ""},
      {"f90000", float_value(0.0), ""},
      {"f98000", float_value(-0.0), ""},
      {"f93c00", float_value(1.0), ""},
      {"fb3ff199999999999a", float_value(1.1), ""},
      {"f93e00", float_value(1.5), ""},
      {"f97bff", float_value(65504.0), ""},
      {"fa47c35000", float_value(100000.0), ""},
      {"fa7f7fffff", float_value(3.4028234663852886e+38), ""},
      {"fb7e37e43c8800759c", float_value(1.0e+300), ""},
      {"f90001", float_value(5.960464477539063e-8), ""},
      {"f90400", float_value(0.00006103515625), ""},
      {"f9c400", float_value(-4.0), ""},
      {"fbc010666666666666", float_value(-4.1), ""},
      {"f97c00", float_value(INFINITY), ""},
      {"f9fc00", float_value(-INFINITY), ""},
      {"fa7f800000", float_value(INFINITY), "f97c00"},
      {"faff800000", float_value(-INFINITY), "f9fc00"},
      {"fb7ff0000000000000", float_value(INFINITY), "f97c00"},
      {"fbfff0000000000000", float_value(-INFINITY), "f9fc00"},
      {"f4", Value::boolean(false), ""},
      {"f5", Value::boolean(true), ""},
      {"f6", Value::null(), ""},
      {"f7", Value(Undefined{}), ""},
      {"f0", Value(Simple{16}), ""},
      {"f8ff", Value(Simple{255}), ""},
      {"c074323031332d30332d32315432303a30343a30305a", tagged_value(0, text_value("2013-03-21T20:04:00Z")), ""},
      {"c11a514b67b0", tagged_value(1, int_value(1363896240)), ""},
      {"c1fb41d452d9ec200000", tagged_value(1, float_value(1363896240.5)), ""},
      {"d74401020304", tagged_value(23, bytes_value("01020304")), ""},
      {"d818456449455446", tagged_value(24, bytes_value("6449455446")), ""},
      {"d82076687474703a2f2f7777772e6578616d706c652e636f6d", tagged_value(32, text_value("http://www.example.com")), ""},
      {"40", bytes_value(""), ""},
      {"4401020304", bytes_value("01020304"), ""},
      {"60", text_value(""), ""},
      {"6161", text_value("a"), ""},
      {"6449455446", text_value("IETF"), ""},
      {"62225c", text_value("\"\\"), ""},
      {"62c3bc", text_value("\xc3\xbc"), ""},
      {"63e6b0b4", text_value("\xe6\xb0\xb4"), ""},
      {"64f0908591", text_value("\xf0\x90\x85\x91"), ""},
      {"80", Value::array({}), ""},
      {"83010203", Value::array({int_value(1), int_value(2), int_value(3)}), ""},
      {"8301820203820405", one_two_three_four_five(), ""},
      {"98190102030405060708090a0b0c0d0e0f101112131415161718181819", one_to_25(), ""},
      {"a0", Value::map({}), ""},
      {"a201020304", Value::map({{int_value(1), int_value(2)}, {int_value(3), int_value(4)}}), ""},
      {"a26161016162820203",
       Value::map({{text_value("a"), int_value(1)}, {text_value("b"), Value::array({int_value(2), int_value(3)})}}), ""},
      {"826161a161626163", Value::array({text_value("a"), Value::map({{text_value("b"), text_value("c")}})}), ""},
      {"a56161614161626142616361436164614461656145",
       Value::map({{text_value("a"), text_value("A")},
                   {text_value("b"), text_value("B")},
                   {text_value("c"), text_value("C")},
                   {text_value("d"), text_value("D")},
                   {text_value("e"), text_value("E")}}),
       ""},
      {"5f42010243030405ff", bytes_value("0102030405"), "450102030405"},
      {"7f657374726561646d696e67ff", text_value("streaming"), "6973747265616d696e67"},
      {"9fff", Value::array({}), "80"},
      {"9f018202039f0405ffff", one_two_three_four_five(), "8301820203820405"},
      {"9f01820203820405ff", one_two_three_four_five(), "8301820203820405"},
      {"83018202039f0405ff", one_two_three_four_five(), "8301820203820405"},
      {"83019f0203ff820405", one_two_three_four_five(), "8301820203820405"},
      {"9f0102030405060708090a0b0c0d0e0f101112131415161718181819ff", one_to_25(),
       "98190102030405060708090a0b0c0d0e0f101112131415161718181819"},
      {"bf61610161629f0203ffff",
       Value::map({{text_value("a"), int_value(1)}, {text_value("b"), Value::array({int_value(2), int_value(3)})}}),
       "a26161016162820203"},
      {"826161bf61626163ff", Value::array({text_value("a"), Value::map({{text_value("b"), text_value("c")}})}),
       "826161a161626163"},
      // Read in wire order; written with "Amt" first, as canonical order puts it.
      {"bf6346756ef563416d7421ff", Value::map({{text_value("Fun"), Value::boolean(true)}, {text_value("Amt"), int_value(-2)}}),
       "a263416d74216346756ef5"},
  };
}

TEST(Rfc8949Examples, DecodeToTheListedValueAndReEncodeCanonically) {
  for (const Example& example : appendix_a()) {
    SCOPED_TRACE(example.hex);
    const Bytes input = from_hex(example.hex);
    const auto decoded = decode(input);
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ(*decoded, example.expected);
    const std::string canonical_hex = example.canonical_hex.empty() ? example.hex : example.canonical_hex;
    EXPECT_EQ(to_hex(encode(*decoded)), canonical_hex);

    ReadOptions canonical;
    canonical.require_canonical = true;
    EXPECT_EQ(decode(input, canonical).ok(), example.canonical_hex.empty());
  }
}

// NaN never equals itself, so these are checked apart from the table: every width and payload
// decodes to NaN and is written back as the one canonical NaN.
TEST(Rfc8949Examples, EveryNanIsWrittenAsTheHalfPrecisionQuietNan) {
  for (const std::string hex : {"f97e00", "fa7fc00000", "fb7ff8000000000000", "f97e01", "f9fe00"}) {
    SCOPED_TRACE(hex);
    const auto decoded = decode(from_hex(hex));
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    const double* number = std::get_if<double>(&decoded->storage());
    ASSERT_NE(number, nullptr);
    EXPECT_TRUE(std::isnan(*number));
    EXPECT_EQ(to_hex(encode(*decoded)), "f97e00");
  }
}

}  // namespace
}  // namespace qvd::cbor
