// The reset commands through the dispatcher to the device service and software keys: the
// wizard's events reaching the window, the device service's texts passed on unchanged, and the
// request lines the device client writes for each command.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "pipeline_support.hpp"
#include "softkey/fake_clock.hpp"
#include "softkey/soft_hid_backend.hpp"
#include "startup/app_runtime.hpp"

namespace pipeline_test {
namespace {

using ::testing::ElementsAre;
using ::testing::MatchesRegex;
using qvd::Json;

constexpr const char* kPath = "/dev/hidraw1";

class ResetCommandsTest : public LoggedTest {
 protected:
  void SetUp() override {
    LoggedTest::SetUp();
    runtime_ = std::make_unique<zo::AppRuntime>(service_);
    handler_ = runtime_->command_handler(zo::AppLink{.emit = [this](std::string event, const Json& payload) {
                                                       events_.emitter()(event, payload);
                                                       react(payload.value("step", ""));
                                                     },
                                                     .quit = {},
                                                     .uninstall = {}});
  }

  void TearDown() override {
    runtime_.reset();
    LoggedTest::TearDown();
  }

  zo::pipeline::ReplyOutcome invoke(const std::string& name) {
    CaughtReply caught;
    handler_(name, Json::object(), caught.reply());
    return caught.outcome();
  }

  // What the user does when the window shows a step of the wizard.
  void react(const std::string& step) {
    if (const auto reaction = on_step_.find(step); reaction != on_step_.end()) reaction->second();
  }

  softkey::FakeClock clock_;
  softkey::SoftHidBackend keys_{clock_};
  qvd::DeviceService service_{keys_, clock_};
  EmittedEvents events_;
  std::map<std::string, std::function<void()>> on_step_;
  std::unique_ptr<zo::AppRuntime> runtime_;
  zo::pipeline::CommandHandler handler_;
};

TEST_F(ResetCommandsTest, TheWizardAnswersNullOnceTheKeyIsResetAndItsStepsReachTheWindow) {
  softkey::SoftKey& key = keys_.plug(kPath, softkey::KeyConfig::ctap21().with_pin("1234"));
  on_step_["waitingForUnplug"] = [this] { keys_.unplug(kPath); };
  on_step_["waitingForInsert"] = [this] { keys_.replug(kPath, "/dev/hidraw2"); };
  on_step_["waitingForTouch"] = [this] { keys_.key("/dev/hidraw2")->touch_after(std::chrono::seconds(2)); };

  const auto outcome = invoke("start_reset_wizard");
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(outcome.value, Json(nullptr));
  std::vector<std::string> steps;
  for (const auto& [event, payload] : events_.taken()) {
    EXPECT_EQ(event, "reset-progress");
    steps.push_back(payload.value("step", ""));
  }
  EXPECT_EQ(steps, (std::vector<std::string>{"waitingForUnplug", "waitingForInsert", "waitingForTouch", "success"}));
  EXPECT_FALSE(key.stored().pin.has_value());
  EXPECT_THAT(lines(), ElementsAre("[INFO][zevrin_ostrel_lib::device::client] Request: startResetWizard",
                                   MatchesRegex(R"(\[INFO\]\[zevrin_ostrel_lib::device::client\] Request )"
                                                R"(startResetWizard succeeded \([0-9]+ ms\))")));
}

TEST_F(ResetCommandsTest, TheServicesFailureTextsArePassedOnAndLoggedUnchanged) {
  keys_.plug(kPath, softkey::KeyConfig::ctap21());
  keys_.plug("/dev/hidraw2", softkey::KeyConfig::ctap20());
  const std::string two_keys =
      "MULTIPLE_DEVICES: 複数のセキュリティキーが接続されています。初期化するキーだけを接続してください。";
  const std::string wizard_text = "初期化対象キーの確認に失敗しました: " + two_keys;

  const auto wizard = invoke("start_reset_wizard");
  EXPECT_FALSE(wizard.ok);
  EXPECT_EQ(wizard.error, wizard_text);
  const auto events = events_.taken();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].second, (Json{{"step", "error"}, {"message", wizard_text}, {"targetDeviceName", nullptr}}));

  const auto reset = invoke("reset_device");
  EXPECT_FALSE(reset.ok);
  EXPECT_EQ(reset.error, two_keys);
  EXPECT_TRUE(events_.taken().empty()) << "the plain reset's sink is the discarding one";

  EXPECT_THAT(lines(), ElementsAre("[INFO][zevrin_ostrel_lib::device::client] Request: startResetWizard",
                                   "[WARN][zevrin_ostrel_lib::device::client] Request startResetWizard failed (0 ms): " +
                                       wizard_text,
                                   "[INFO][zevrin_ostrel_lib::device::client] Request: resetDevice",
                                   "[WARN][zevrin_ostrel_lib::device::client] Request resetDevice failed (0 ms): " +
                                       two_keys));
}

// The window's cancel arrives while the wizard occupies its worker waiting for the unplug: it
// runs on another worker, and the wizard ends at its next poll.
TEST_F(ResetCommandsTest, ACancelWhileTheWizardWaitsForTheUnplugEndsIt) {
  softkey::SoftKey& key = keys_.plug(kPath, softkey::KeyConfig::ctap21().with_pin("1234"));
  zo::pipeline::ReplyOutcome cancel;
  on_step_["waitingForUnplug"] = [&] { cancel = invoke("cancel_reset"); };

  const auto wizard = invoke("start_reset_wizard");
  EXPECT_TRUE(cancel.ok);
  EXPECT_EQ(cancel.value, Json(nullptr));
  EXPECT_FALSE(wizard.ok);
  EXPECT_EQ(wizard.error, "初期化操作がキャンセルされました。");
  std::vector<std::string> steps;
  for (const auto& [event, payload] : events_.taken()) steps.push_back(payload.value("step", ""));
  EXPECT_EQ(steps, (std::vector<std::string>{"waitingForUnplug", "error"}));
  EXPECT_TRUE(key.stored().pin.has_value());
}

TEST_F(ResetCommandsTest, TheWizardWithoutAKeyCarriesTheNoKeyText) {
  const auto outcome = invoke("start_reset_wizard");
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, "初期化対象キーの確認に失敗しました: FIDO セキュリティキーが接続されていません。");
}

TEST_F(ResetCommandsTest, CancelAnswersNullWithNoWizardAndNoKey) {
  const auto outcome = invoke("cancel_reset");
  EXPECT_TRUE(outcome.ok);
  EXPECT_EQ(outcome.value, Json(nullptr));
  EXPECT_THAT(lines(), ElementsAre("[INFO][zevrin_ostrel_lib::device::client] Request: cancelReset",
                                   "[INFO][zevrin_ostrel_lib::device::client] Request cancelReset succeeded (0 ms)"));
}

}  // namespace
}  // namespace pipeline_test
