// How guessable a typed PIN is, at the edges of each rule.

#include <gtest/gtest.h>

#include "health/pin_strength.hpp"

namespace {

using qvd::health::analyze_pin_strength;
using qvd::health::pin_characters;
using qvd::health::PinWeakness;

struct StrengthCase {
  const char* name;
  const char* pin;
  PinWeakness expected;
};

class PinStrength : public testing::TestWithParam<StrengthCase> {};

TEST_P(PinStrength, FollowsTheFirstRuleThatApplies) {
  EXPECT_EQ(analyze_pin_strength(pin_characters(GetParam().pin)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PinStrength,
    testing::Values(StrengthCase{"single_character", "7", PinWeakness::none},
                    StrengthCase{"two_equal", "77", PinWeakness::repeated},
                    StrengthCase{"two_differing_in_case_only", "aA", PinWeakness::none},
                    StrengthCase{"two_different", "12", PinWeakness::none},
                    StrengthCase{"three_equal", "aaa", PinWeakness::repeated},
                    StrengthCase{"equal_multibyte_characters", "ééé", PinWeakness::repeated},
                    StrengthCase{"ascending_run", "123456", PinWeakness::sequential},
                    StrengthCase{"descending_run", "9876", PinWeakness::sequential},
                    StrengthCase{"run_passing_nine_to_zero", "7890", PinWeakness::none},
                    StrengthCase{"run_of_letters_is_no_run", "abcd", PinWeakness::none},
                    StrengthCase{"two_alternating_digits", "1212", PinWeakness::pattern},
                    StrengthCase{"alternating_with_odd_length", "12121", PinWeakness::none},
                    StrengthCase{"three_repeated_twice", "abcabc", PinWeakness::pattern},
                    StrengthCase{"three_repeated_at_length_three", "abc", PinWeakness::none},
                    StrengthCase{"three_digits_each_doubled", "112233", PinWeakness::none},
                    StrengthCase{"nothing_to_see", "k7#Qp2", PinWeakness::none}),
    [](const testing::TestParamInfo<StrengthCase>& info) { return std::string(info.param.name); });

TEST(PinCharacters, CountsScalarValuesNotBytes) {
  EXPECT_EQ(pin_characters("日本語の暗証").size(), 6u);
  EXPECT_EQ(pin_characters("\xff" "a").size(), 2u);
}

}  // namespace
