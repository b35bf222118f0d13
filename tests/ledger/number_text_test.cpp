// The two number forms of the ledger, from the shortest digits that read back as the same
// double.

#include "ledger/number_text.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace zo::ledger {
namespace {

// One double and its expected text in each form. Comparing text rather than numbers lets the table
// tell 0.0 from -0.0 and gives NaN, which equals nothing, a row too.
struct NumberCase {
  double value;
  std::string json;
  std::string plain;
};

class NumberText : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberText, IsWrittenInBothForms) {
  EXPECT_EQ(json_float_text(GetParam().value), GetParam().json);
  EXPECT_EQ(plain_decimal_text(GetParam().value), GetParam().plain);
}

// The rows sit on both sides of the points where the JSON form turns to an exponent: 1e-5 is
// written out but 9.5e-6 is not, and 9999999999999998.0 is but 1e16 is not. The plain form has no
// exponent at any size: the largest double has 309 digits, 17 significant ones and 292 zeros, and
// 5e-324 has 323 zeros before its 5. JSON has no infinity or NaN, hence null.
INSTANTIATE_TEST_SUITE_P(
    Values, NumberText,
    ::testing::Values(NumberCase{0.0, "0.0", "0"}, NumberCase{-0.0, "-0.0", "-0"}, NumberCase{5, "5.0", "5"},
                      NumberCase{12, "12.0", "12"}, NumberCase{-2.5, "-2.5", "-2.5"}, NumberCase{0.1, "0.1", "0.1"},
                      NumberCase{1234.5678, "1234.5678", "1234.5678"}, NumberCase{1e-5, "0.00001", "0.00001"},
                      NumberCase{9.5e-6, "9.5e-6", "0.0000095"}, NumberCase{2.5e-7, "2.5e-7", "0.00000025"},
                      NumberCase{1e-7, "1e-7", "0.0000001"},
                      NumberCase{9999999999999998.0, "9999999999999998.0", "9999999999999998"},
                      NumberCase{1e16, "1e16", "10000000000000000"}, NumberCase{1.5e16, "1.5e16", "15000000000000000"},
                      NumberCase{-1e20, "-1e20", "-100000000000000000000"},
                      NumberCase{123456789012345680000.0, "1.2345678901234568e20", "123456789012345680000"},
                      NumberCase{1.7976931348623157e308, "1.7976931348623157e308",
                                 "17976931348623157" + std::string(292, '0')},
                      NumberCase{5e-324, "5e-324", "0." + std::string(323, '0') + "5"},
                      NumberCase{std::numeric_limits<double>::infinity(), "null", "inf"},
                      NumberCase{-std::numeric_limits<double>::infinity(), "null", "-inf"},
                      NumberCase{std::numeric_limits<double>::quiet_NaN(), "null", "NaN"}));

}  // namespace
}  // namespace zo::ledger
