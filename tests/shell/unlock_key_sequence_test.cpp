// The window's own record of the developer-mode unlock keys: which presses make the sequence,
// which leave it alone, and how long a typed sequence counts.

#include "platform/unlock_key_sequence.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zo::platform {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

struct Press {
  std::string key;
  bool command_modifier = false;
};

std::vector<Press> sequence() {
  return {{"Home"}, {"Home"}, {"End"}, {"End"}, {"Insert"}, {"Delete"}, {"Insert"}, {"Delete"}, {"q"}, {"m"}};
}

std::vector<Press> first(std::size_t count) {
  std::vector<Press> presses = sequence();
  presses.resize(count);
  return presses;
}

std::vector<Press> joined(std::vector<Press> first, const std::vector<Press>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

std::vector<Press> with_inserted(std::size_t at, Press press) {
  std::vector<Press> presses = sequence();
  presses.insert(presses.begin() + static_cast<std::ptrdiff_t>(at), std::move(press));
  return presses;
}

struct SequenceCase {
  std::string name;
  std::vector<Press> presses;
  milliseconds asked_after;  // after the last press
  bool unlocks;
};

class TypedSequence : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(TypedSequence, UnlocksOnlyWhenTheTenKeysWereJustTyped) {
  UnlockKeySequence watch;
  const UnlockKeySequence::Clock::time_point start{};
  for (const Press& press : GetParam().presses) watch.on_key_press(press.key, press.command_modifier, start);
  EXPECT_EQ(watch.take_typed_sequence(start + GetParam().asked_after), GetParam().unlocks);
}

INSTANTIATE_TEST_SUITE_P(
    Presses, TypedSequence,
    ::testing::Values(
        SequenceCase{"TheTenKeys", sequence(), milliseconds(0), true},
        SequenceCase{"AskedAtTheEndOfTheValidity", sequence(), kUnlockKeysValidFor, true},
        SequenceCase{"AskedTooLate", sequence(), kUnlockKeysValidFor + milliseconds(1), false},
        SequenceCase{"OneKeyInFront", joined({{"x"}}, sequence()), milliseconds(0), true},
        SequenceCase{"CapsLockOn", joined(first(8), {{"Q"}, {"M"}}),
                     milliseconds(0), true},
        SequenceCase{"ShiftForALetter", with_inserted(8, {"Shift_L"}), milliseconds(0), false},
        SequenceCase{"AWrongKeyInBetween", with_inserted(5, {"a"}), milliseconds(0), false},
        SequenceCase{"AWrongKeyThenAllOfItAgain", joined(with_inserted(5, {"a"}), sequence()), milliseconds(0), true},
        SequenceCase{"WithCtrlHeldInBetween", with_inserted(5, {"a", true}), milliseconds(0), true},
        SequenceCase{"TheLastKeyWithCtrlHeld", joined(first(9), {{"m", true}}),
                     milliseconds(0), false},
        SequenceCase{"NineOfTheTen", first(9), milliseconds(0), false},
        SequenceCase{"Nothing", {}, milliseconds(0), false}),
    [](const auto& info) { return info.param.name; });

TEST(UnlockKeySequence, ATypedSequenceUnlocksOnce) {
  UnlockKeySequence watch;
  const UnlockKeySequence::Clock::time_point start{};
  for (const Press& press : sequence()) watch.on_key_press(press.key, false, start);
  EXPECT_TRUE(watch.take_typed_sequence(start + seconds(1)));
  EXPECT_FALSE(watch.take_typed_sequence(start + seconds(1)));

  for (const Press& press : sequence()) watch.on_key_press(press.key, false, start + seconds(2));
  EXPECT_TRUE(watch.take_typed_sequence(start + seconds(3)));
}

TEST(UnlockKeySequence, ATooLateAskUsesTheSequenceUp) {
  UnlockKeySequence watch;
  const UnlockKeySequence::Clock::time_point start{};
  for (const Press& press : sequence()) watch.on_key_press(press.key, false, start);
  EXPECT_FALSE(watch.take_typed_sequence(start + kUnlockKeysValidFor + seconds(1)));
  EXPECT_FALSE(watch.take_typed_sequence(start + seconds(1)));
}

}  // namespace
}  // namespace zo::platform
