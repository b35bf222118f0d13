// The canonical reading mode: each case here is well-formed and read without the option, and
// refused with it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cbor_test_support.hpp"
#include "qvd/cbor/reader.hpp"
#include "qvd/cbor/writer.hpp"

namespace qvd::cbor {
namespace {

using namespace qvd::cbor::testing;

struct Violation {
  std::string name;
  std::string hex;
  std::string error;
};

const std::vector<Violation>& violations() {
  static const std::vector<Violation> kViolations = {
      {"23 in one extra byte", "1817", "non-canonical integer encoding at offset 0"},
      {"255 in two bytes", "1900ff", "non-canonical integer encoding at offset 0"},
      {"65535 in four bytes", "1a0000ffff", "non-canonical integer encoding at offset 0"},
      {"2^32-1 in eight bytes", "1b00000000ffffffff", "non-canonical integer encoding at offset 0"},
      {"-1 in one extra byte", "3800", "non-canonical integer encoding at offset 0"},
      {"long integer inside an array", "83011818 1817", "non-canonical integer encoding at offset 4"},
      {"byte string length", "580100", "non-canonical length encoding at offset 0"},
      {"text string length", "79000161", "non-canonical length encoding at offset 0"},
      {"array length", "980100", "non-canonical length encoding at offset 0"},
      {"map length", "b8010000", "non-canonical length encoding at offset 0"},
      {"tag number", "d80100", "non-canonical tag number encoding at offset 0"},
      {"1.0 as single", "fa3f800000", "non-canonical float encoding at offset 0"},
      {"1.5 as double", "fb3ff8000000000000", "non-canonical float encoding at offset 0"},
      {"100000.0 as double", "fb40f86a0000000000", "non-canonical float encoding at offset 0"},
      {"half subnormal as double", "fb3e70000000000000", "non-canonical float encoding at offset 0"},
      {"infinity as single", "fa7f800000", "non-canonical float encoding at offset 0"},
      {"NaN as single", "fa7fc00000", "non-canonical float encoding at offset 0"},
      {"NaN with a payload", "f97e01", "non-canonical float encoding at offset 0"},
      {"negative NaN", "f9fe00", "non-canonical float encoding at offset 0"},
      {"indefinite byte string", "5f4101ff", "indefinite length in canonical input at offset 0"},
      {"indefinite text string", "7fff", "indefinite length in canonical input at offset 0"},
      {"indefinite array", "819fff", "indefinite length in canonical input at offset 1"},
      {"indefinite map", "bfff", "indefinite length in canonical input at offset 0"},
      {"keys descending", "a2 0200 0100", "map keys not in canonical order at offset 3"},
      {"-1 before 1", "a2 2000 0100", "map keys not in canonical order at offset 3"},
      {"-2 before -1", "a2 2100 2000", "map keys not in canonical order at offset 3"},
      {"24 before 1 (longer first)", "a2 181800 0100", "map keys not in canonical order at offset 4"},
      {"\"a\" before 24 (same length, larger byte)", "a2 616100 181800", "map keys not in canonical order at offset 4"},
      {"\"aa\" before \"b\" (longer first)", "a2 62616100 616200", "map keys not in canonical order at offset 5"},
      {"text before integer of the same length", "a2 616100 0a00 ", "map keys not in canonical order at offset 4"},
      {"order broken deep inside", "a1 01 a2 0300 0100", "map keys not in canonical order at offset 5"},
      {"repeated key", "a2 0100 0100", "duplicate map key at offset 3"},
  };
  return kViolations;
}

TEST(ReaderCanonical, RefusesEachViolationThatTheDefaultModeReads) {
  ReadOptions canonical;
  canonical.require_canonical = true;
  for (const Violation& violation : violations()) {
    SCOPED_TRACE(violation.name);
    const Bytes input = from_hex(violation.hex);
    const bool repeated_key = violation.error.starts_with("duplicate");
    ReadOptions lenient;
    lenient.allow_duplicate_keys = repeated_key;
    const auto lenient_read = decode(input, lenient);
    EXPECT_TRUE(lenient_read.ok()) << lenient_read.error();

    const auto refused = decode(input, canonical);
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), violation.error);
  }
}

TEST(ReaderCanonical, AcceptsCanonicalItemsAtEveryLengthBoundary) {
  ReadOptions canonical;
  canonical.require_canonical = true;
  for (const std::string hex : {
           "17", "1818", "18ff", "190100", "19ffff", "1a00010000", "1affffffff", "1b0000000100000000",
           "37", "3818", "3bffffffffffffffff", "d818 00", "f93c00", "fa47c35000", "fb3ff199999999999a",
           "f97e00", "f90001", "f8ff", "f3",
           "a5 01 02 03 26 20 01 21 40 22 40",  // 1, 3, -1, -2, -3
           "a3 0a 00 20 00 f4 00",              // equal lengths: byte-wise
       }) {
    SCOPED_TRACE(hex);
    const Bytes input = from_hex(hex);
    const auto decoded = decode(input, canonical);
    ASSERT_TRUE(decoded.ok()) << decoded.error();
    EXPECT_EQ(encode(*decoded), input);
  }
}

TEST(ReaderCanonical, RepeatedKeysPassCanonicalReadingOnlyWhenAllowed) {
  ReadOptions options;
  options.require_canonical = true;
  options.allow_duplicate_keys = true;
  const auto decoded = decode(from_hex("a3 0100 0101 0200"), options);
  ASSERT_TRUE(decoded.ok()) << decoded.error();
  EXPECT_EQ(decoded->as_map()->size(), 3u);

  const auto out_of_order = decode(from_hex("a3 0100 0200 0101"), options);
  ASSERT_FALSE(out_of_order.ok());
  EXPECT_EQ(out_of_order.error(), "map keys not in canonical order at offset 5");
}

}  // namespace
}  // namespace qvd::cbor
