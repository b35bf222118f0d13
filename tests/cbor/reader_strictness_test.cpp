// Malformed and hostile input: every case is refused with a text that names the problem and
// the byte offset where it was found.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cbor_test_support.hpp"
#include "qvd/cbor/reader.hpp"
#include "qvd/cbor/writer.hpp"

namespace qvd::cbor {
namespace {

using namespace qvd::cbor::testing;

struct Refusal {
  std::string name;
  std::string hex;
  std::string error;  // the whole error text
};

void expect_refused(const std::vector<Refusal>& cases, const ReadOptions& options = {}) {
  for (const Refusal& refusal : cases) {
    SCOPED_TRACE(refusal.name + ": " + refusal.hex);
    const auto decoded = decode(from_hex(refusal.hex), options);
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error(), refusal.error);
  }
}

TEST(ReaderStrictness, RefusesShortAndOverlongInput) {
  expect_refused({
      {"empty input", "", "truncated input at offset 0"},
      {"argument cut short", "1903", "truncated input at offset 0"},
      {"double cut short", "fb3ff0", "truncated input at offset 0"},
      {"array missing its last element", "83018102", "truncated input at offset 4"},
      {"map missing a value", "bf010203", "truncated input at offset 4"},
      {"tag without its item", "c1", "truncated input at offset 1"},
      {"unterminated indefinite array", "9f0102", "truncated input at offset 3"},
      {"unterminated indefinite string", "5f4100", "truncated input at offset 3"},
      {"second item after the first", "0102", "trailing bytes at offset 1"},
      {"bytes after a map", "a1010200", "trailing bytes at offset 3"},
      {"break after a complete item", "80ff", "trailing bytes at offset 1"},
  });
}

// A declared size is checked against what is left of the input before anything is copied or
// stored, so a few bytes cannot make the reader allocate gigabytes.
TEST(ReaderStrictness, RefusesDeclaredSizesBeyondTheInput) {
  expect_refused({
      {"array of 2^32-1 elements in 3 bytes", "9affffffff000000",
       "truncated input at offset 0: array declares 4294967295 elements, bytes remaining: 3"},
      {"array of 2^64-1 elements", "9bffffffffffffffff00",
       "truncated input at offset 0: array declares 18446744073709551615 elements, bytes remaining: 1"},
      {"array one element short", "8301 02",
       "truncated input at offset 0: array declares 3 elements, bytes remaining: 2"},
      {"map of 2^64-1 entries", "bbffffffffffffffff0102",
       "truncated input at offset 0: map declares 18446744073709551615 entries, bytes remaining: 2"},
      {"map needs two bytes per entry", "a2010203",
       "truncated input at offset 0: map declares 2 entries, bytes remaining: 3"},
      {"byte string of 2^32 bytes", "5b000000010000000000",
       "truncated input at offset 0: byte string declares 4294967296 bytes, bytes remaining: 1"},
      {"text string longer than the rest", "6549455446",
       "truncated input at offset 0: text string declares 5 bytes, bytes remaining: 4"},
      {"nested array claiming everything", "819affffffff",
       "truncated input at offset 1: array declares 4294967295 elements, bytes remaining: 0"},
      {"huge chunk of an indefinite string", "5f5affffffffff",
       "truncated input at offset 1: byte string declares 4294967295 bytes, bytes remaining: 1"},
  });
}

TEST(ReaderStrictness, RefusesReservedInformationBreaksAndBadChunks) {
  expect_refused({
      {"reserved 28", "1c", "reserved additional information 28 at offset 0"},
      {"reserved 29 on a negative", "3d", "reserved additional information 29 at offset 0"},
      {"reserved 30 on a byte string", "5e", "reserved additional information 30 at offset 0"},
      {"reserved 28 on an array", "9c", "reserved additional information 28 at offset 0"},
      {"reserved 29 on a map", "bd", "reserved additional information 29 at offset 0"},
      {"reserved 30 on a tag", "de", "reserved additional information 30 at offset 0"},
      {"reserved 28 in major type 7", "fc", "reserved additional information 28 at offset 0"},
      {"reserved inside an array", "8201fe", "reserved additional information 30 at offset 2"},
      {"break alone", "ff", "unexpected break at offset 0"},
      {"break inside a definite array", "8201ff", "unexpected break at offset 2"},
      {"break as a definite map key", "a1ff01", "unexpected break at offset 1"},
      {"break where a map value belongs", "bf01ff", "unexpected break at offset 2"},
      {"break as a tag item", "c1ff", "unexpected break at offset 1"},
      {"indefinite unsigned integer", "1f", "indefinite length for major type 0 at offset 0"},
      {"indefinite negative integer", "3f", "indefinite length for major type 1 at offset 0"},
      {"indefinite tag", "df", "indefinite length for major type 6 at offset 0"},
      {"text chunk in a byte string", "5f6161ff", "invalid chunk in indefinite-length string at offset 1"},
      {"byte chunk in a text string", "7f4161ff", "invalid chunk in indefinite-length string at offset 1"},
      {"integer chunk", "5f01ff", "invalid chunk in indefinite-length string at offset 1"},
      {"indefinite chunk", "5f5fffff", "invalid chunk in indefinite-length string at offset 1"},
      {"two-byte simple value 0", "f800", "invalid two-byte simple value 0 at offset 0"},
      {"two-byte false", "f814", "invalid two-byte simple value 20 at offset 0"},
      {"two-byte simple value 31", "f81f", "invalid two-byte simple value 31 at offset 0"},
  });
}

TEST(ReaderStrictness, RefusesInvalidUtf8AtTheOffendingByte) {
  expect_refused({
      {"lone continuation byte", "6180", "invalid UTF-8 in text string at offset 1"},
      {"byte 0xff", "6261ff", "invalid UTF-8 in text string at offset 2"},
      {"overlong two-byte form", "62c0af", "invalid UTF-8 in text string at offset 1"},
      {"overlong three-byte form", "63e080af", "invalid UTF-8 in text string at offset 1"},
      {"overlong four-byte form", "64f08080af", "invalid UTF-8 in text string at offset 1"},
      {"UTF-16 surrogate", "63eda080", "invalid UTF-8 in text string at offset 1"},
      {"above U+10FFFF", "64f4908080", "invalid UTF-8 in text string at offset 1"},
      {"lead byte 0xf5", "64f5808080", "invalid UTF-8 in text string at offset 1"},
      {"sequence cut by the string end", "6261e6", "invalid UTF-8 in text string at offset 2"},
      {"missing continuation", "63e6b061", "invalid UTF-8 in text string at offset 1"},
      {"character split across chunks", "7f61c361bcff", "invalid UTF-8 in text string at offset 2"},
      {"in a map key", "a162c32801", "invalid UTF-8 in text string at offset 2"},
  });
}

TEST(ReaderStrictness, AcceptsTheLargestValidCharacters) {
  // U+007F, U+07FF, U+FFFF, U+10FFFF and U+D7FF / U+E000 around the surrogates.
  const auto decoded = decode(from_hex("70 7f dfbf efbfbf f48fbfbf ed9fbf ee8080"));
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  EXPECT_EQ(*decoded->as_text(), "\x7f\xdf\xbf\xef\xbf\xbf\xf4\x8f\xbf\xbf\xed\x9f\xbf\xee\x80\x80");
}

// A larger item, cut at every byte, must always be refused as truncated, never read as
// something shorter and never read past its end.
TEST(ReaderStrictness, RefusesEveryCutOfALargerItem) {
  const Value info = Value::map({
      {int_value(1), Value::array({text_value("U2F_V2"), text_value("FIDO_2_0"), text_value("FIDO_2_1")})},
      {int_value(3), bytes_value("2fc0579f811347eab116bb5a8db9202a")},
      {int_value(4), Value::map({{text_value("rk"), Value::boolean(true)}, {text_value("clientPin"), Value::boolean(false)}})},
      {int_value(5), int_value(1200)},
      {int_value(10), Value::array({Value::map({{text_value("alg"), int_value(-7)}, {text_value("type"), text_value("public-key")}})})},
      {int_value(14), int_value(328451)},
      {int_value(-1), tagged_value(1, float_value(1363896240.5))},
      {text_value("x"), Value::array({float_value(1.5), float_value(100000.0), Value(Simple{255}), Value(Undefined{})})},
  });
  const std::vector<Bytes> items = {
      encode(info),
      // The same kind of content with indefinite lengths everywhere.
      from_hex("bf 01 9f 66 5532465f5632 ff 03 5f 42 2fc0 4e 579f811347eab116bb5a8db9202a ff"
               " 04 bf 7f 61 72 61 6b ff f5 ff 0e 1a 00050303 ff"),
  };
  for (const Bytes& whole : items) {
    ASSERT_TRUE(decode(whole).ok()) << to_hex(whole);
    for (std::size_t cut = 0; cut < whole.size(); ++cut) {
      SCOPED_TRACE("cut at " + std::to_string(cut) + " of " + to_hex(whole));
      const Bytes prefix(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
      const auto decoded = decode(prefix);
      ASSERT_FALSE(decoded.ok());
      EXPECT_EQ(decoded.error().rfind("truncated input at offset ", 0), 0u) << decoded.error();
    }
  }
}

}  // namespace
}  // namespace qvd::cbor
