// Once a command that carried a PIN has been answered, no piece of the PIN is left anywhere in
// the process's writable memory: not in the message text, the reader's buffers, the parsed
// arguments (also when an argument error comes before the PIN is read), the device request or
// the software key, which keeps only the PIN's hash, as a real key does. The message goes the
// program's way from the text on: read as the page bridge reads it, then dispatched to a device
// service on a software key.
//
// The search reads this process's own memory. A test of the real program through
// /proc/PID/mem would mostly find the copies WebKit keeps of the posted string (its
// JavaScript heaps and message buffers), which the program cannot reach, so it would test
// WebKit rather than this code.

#include <string>
#include <string_view>

#include <gtest/gtest.h>
#include <openssl/crypto.h>

#include "pipeline_support.hpp"
#include "platform/bridge_message.hpp"
#include "process_memory.hpp"
#include "softkey/fake_clock.hpp"
#include "softkey/soft_hid_backend.hpp"
#include "startup/app_runtime.hpp"

namespace pipeline_test {
namespace {

// Long enough that no string holds the PIN in place (small-string storage) and no allocator
// bookkeeping overwrites it whole when a buffer that held it is freed; each case has its own,
// so that what one case leaves is not put down to another.
constexpr std::size_t kPinLength = 28;
// A PIN as users choose them, held in place by every string that holds it.
constexpr std::size_t kShortPinLength = 12;
// Eight characters in a row of such a PIN are not found in memory by chance.
constexpr std::size_t kPieceLength = 8;

constexpr const char* kKeyPath = "/dev/hidraw5";

struct SecretCase {
  std::string name;
  unsigned pin_seed;
  // The message is text_before, the PIN, text_after.
  std::string text_before;
  std::string text_after;
  std::string expected_error;  // empty: the command succeeds
  // The key's PIN is set to the same PIN first (set_pin), and the key touched ahead.
  bool pin_set_first = false;
  std::size_t pin_length = kPinLength;
};

class SecretMemoryTest : public LoggedTest, public ::testing::WithParamInterface<SecretCase> {
 protected:
  // Reads and dispatches the message as the program does, and answers when every task the
  // command started has ended.
  zo::pipeline::ReplyOutcome post(const SecretCase& c, const MaskedSecret& pin) {
    if (c.pin_set_first) {
      const zo::pipeline::ReplyOutcome set = post(SecretCase{.name = "SetPinFirst",
                                                            .pin_seed = c.pin_seed,
                                                            .text_before = R"({"cmd":"set_pin","args":{"pin":")",
                                                            .text_after = R"("}})"},
                                                 pin);
      EXPECT_TRUE(set.ok) << set.error;
      keys_.key(kKeyPath)->touch();
    }
    std::string text;
    text.reserve(c.text_before.size() + pin.size() + c.text_after.size());  // never moved while built
    text += c.text_before;
    pin.append_to(text);
    text += c.text_after;
    qvd::Result<zo::platform::CommandMessage> message = zo::platform::parse_command_message(text);
    OPENSSL_cleanse(text.data(), text.size());  // the page bridge wipes the text it read
    if (!message) return zo::pipeline::ReplyOutcome{.ok = false, .value = {}, .error = message.error()};

    zo::AppRuntime runtime(service_);
    const zo::pipeline::CommandHandler handler = runtime.command_handler(
        zo::AppLink{.emit = [](std::string, const qvd::Json&) {}, .quit = [](int) {}, .uninstall = {}});
    CaughtReply caught;
    handler(std::move(message->name), std::move(message->args), caught.reply());
    return caught.outcome();
  }

  softkey::FakeClock clock_;
  softkey::SoftHidBackend keys_{clock_};
  qvd::DeviceService service_{keys_, clock_};
};

TEST_P(SecretMemoryTest, LeavesNoPieceOfThePinInMemory) {
  keys_.plug(kKeyPath, softkey::KeyConfig::ctap21());
  const MaskedSecret pin = MaskedSecret::drawn(GetParam().pin_seed, GetParam().pin_length);
  MemorySearch search(pin, kPieceLength);
  const zo::pipeline::ReplyOutcome outcome = post(GetParam(), pin);
  EXPECT_EQ(search.run(), std::vector<std::string>{});
  if (GetParam().expected_error.empty()) {
    EXPECT_TRUE(outcome.ok) << outcome.error;
  } else {
    EXPECT_EQ(outcome.error, GetParam().expected_error);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Messages, SecretMemoryTest,
    ::testing::Values(
        SecretCase{"SetPin", 1, R"({"cmd":"set_pin","args":{"pin":")", R"("}})", ""},
        // credentialId is read first and refused: the PIN is never taken out of the arguments.
        SecretCase{"DeletePasskeyFailingBeforeThePin", 2, R"({"cmd":"delete_passkey","args":{"pin":")",
                   R"(","credentialId":42}})",
                   "invalid args `credentialId` for command `delete_passkey`: invalid type: integer, expected a "
                   "string"},
        SecretCase{"MemberBesideTheArguments", 3, R"({"cmd":"get_pin_retries","pin":")", R"("})", ""},
        SecretCase{"RefusedAfterThePin", 4, R"({"cmd":"set_pin","args":{"pin":")", R"("}} trailing)",
                   "invalid command message: not valid JSON"},
        // The PIN inside the request record, used for a PIN token before the registration (and
        // before the assertion, which finds no passkey on the new key).
        SecretCase{"PlaygroundRegister", 5,
                   R"({"cmd":"playground_register","args":{"request":{"userName":"alice",)"
                   R"("userVerification":"required","residentKey":"discouraged","attestation":"none",)"
                   R"("algorithms":["es256"],"pin":")",
                   R"("}}})", "", true},
        SecretCase{"PlaygroundRegisterShortPin", 7,
                   R"({"cmd":"playground_register","args":{"request":{"userName":"alice",)"
                   R"("userVerification":"required","residentKey":"discouraged","attestation":"none",)"
                   R"("algorithms":["es256"],"pin":")",
                   R"("}}})", "", true, kShortPinLength},
        SecretCase{"PlaygroundAuthenticate", 6,
                   R"({"cmd":"playground_authenticate","args":{"request":{"allowCredentials":[],)"
                   R"("knownCredentials":[],"userVerification":"required","pin":")",
                   R"("}}})", "PLAYGROUND_NO_PASSKEY: このキーにはプレイグラウンドのパスキーが保存されていません。", true}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace pipeline_test
