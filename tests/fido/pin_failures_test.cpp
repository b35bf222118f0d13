/*
 * Exercises two helpers without any key: the text built for a refused minimum PIN length, and the
 * guard that stops a PIN from being used while the key demands a PIN change. Status bytes and PINs
 * go in directly, and the resulting text or outcome is compared exactly.
 */
#include "fido/pin_failures.hpp"

#include <gtest/gtest.h>

#include <string_view>

#include "fido/coded_texts.hpp"

namespace qvd::fido {
namespace {

TEST(MinPinLengthFailure, CarriesTheStatusText) {
  EXPECT_EQ(min_pin_length_failure(0x37).text,
            "最小PIN長の設定に失敗しました: response_status err = 0x37 CTAP2_ERR_PIN_POLICY_VIOLATION");
  // When no name is added for a status, the text ends right after the two-digit hexadecimal byte.
  EXPECT_EQ(min_pin_length_failure(0x01).text, "最小PIN長の設定に失敗しました: response_status err = 0x01");
}

struct GuardCase {
  std::string_view pin;
  bool key_demands_pin_change;
  bool passes;
};

TEST(CheckForcedPinChange, StopsOnlyANonBlankPinOnAKeyThatDemandsAChange) {
  constexpr GuardCase kCases[] = {
      {"1234", true, false},
      {" 1234 ", true, false},
      {"", true, true},
      {"   ", true, true},
      {"\t\r\n", true, true},
      {"\u3000\u3000", true, true},
      {"1234", false, true},
      {"", false, true},
  };
  // Blank includes the ideographic space U+3000, so a guard that trimmed ASCII whitespace alone
  // would fail the sixth row.
  for (const GuardCase& c : kCases) {
    const Result<void> checked = check_forced_pin_change(c.pin, c.key_demands_pin_change);
    EXPECT_EQ(checked.ok(), c.passes) << "[" << c.pin << "] " << c.key_demands_pin_change;
    if (!checked.ok()) {
      EXPECT_EQ(checked.error(), kForcePinChange);
    }
  }
}

}  // namespace
}  // namespace qvd::fido
