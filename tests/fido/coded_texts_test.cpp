/*
 * Checks that the error texts shown to the user begin with the machine-readable code expected for
 * each and say something after it.
 */
#include "fido/coded_texts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace qvd::fido {
namespace {

struct CodedTextCase {
  std::string_view text;
  std::string_view code;
};

// Every coded text starts with its code and ": ", the part the front end keys on.
TEST(CodedTexts, StartWithTheirCode) {
  // The table is kept by hand, so a new text is checked only once it has a row here. Codes may
  // repeat: six texts share PIN_REQUIRED and differ in their wording alone.
  constexpr CodedTextCase kCases[] = {
      {kAlreadyRegistered, "ALREADY_REGISTERED"},
      {kForcePinChange, "FORCE_PIN_CHANGE"},
      {kHmacSecretNotSupported, "HMAC_SECRET_NOT_SUPPORTED"},
      {kKeyDoesNotSupportFriendlyName, "KEY_DOES_NOT_SUPPORT_FRIENDLY_NAME"},
      {kMultipleDevices, "MULTIPLE_DEVICES"},
      {kNoCredentials, "NO_CREDENTIALS"},
      {kOperationDenied, "OPERATION_DENIED"},
      {kOperationDeniedCheckFingerprintOrPin, "OPERATION_DENIED"},
      {kPinBlocked, "PIN_BLOCKED"},
      {kPinInvalid, "PIN_INVALID"},
      {kPinRequiredForRegistration, "PIN_REQUIRED"},
      {kPinRequiredForIdentification, "PIN_REQUIRED"},
      {kPinRequiredForOperation, "PIN_REQUIRED"},
      {kPinRequiredForBackupSecret, "PIN_REQUIRED"},
      {kPinRequiredForRestoreSecret, "PIN_REQUIRED"},
      {kPinRequiredForHealthCheck, "PIN_REQUIRED"},
      {kPlaygroundExcluded, "PLAYGROUND_EXCLUDED"},
      {kPlaygroundNoPasskey, "PLAYGROUND_NO_PASSKEY"},
      {kRkUnsupported, "RK_UNSUPPORTED"},
      {kSelectedDeviceGone, "SELECTED_DEVICE_GONE"},
      {kTouchOnlyNotAllowed, "TOUCH_ONLY_NOT_ALLOWED"},
      {kU2fUnsupported, "U2F_UNSUPPORTED"},
      {kU2fUnsupportedForHealthCheck, "U2F_UNSUPPORTED"},
      {kUpRequired, "UP_REQUIRED"},
      {kUserActionTimeout, "USER_ACTION_TIMEOUT"},
      {kUvBlocked, "UV_BLOCKED"},
      {kUvInvalid, "UV_INVALID"},
      {kUvUnavailable, "UV_UNAVAILABLE"},
  };
  for (const CodedTextCase& c : kCases) {
    // Including ": " in the prefix pins the end of the code, so a text starting "PIN_INVALID_X: "
    // would not pass for PIN_INVALID.
    EXPECT_TRUE(c.text.starts_with(std::string(c.code) + ": ")) << c.text;
    // The 2 stands for ": ". PIN_BLOCKED has 11 characters, so its text needs at least 14, which
    // rules out a code with no message.
    EXPECT_GT(c.text.size(), c.code.size() + 2) << c.text;
  }
}

}  // namespace
}  // namespace qvd::fido
