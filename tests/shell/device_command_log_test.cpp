// What the key commands of status, information, PIN, options and passkeys write to the log:
// only the device client's lines for their one request (the status request quietly), never an
// operation line of their own and never a PIN; a failure's text is the same in the answer and
// in the log line.

#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "device/client.hpp"
#include "mds/store_test_service.hpp"
#include "pipeline_scripted_device.hpp"
#include "pipeline_support.hpp"
#include "softkey/fake_clock.hpp"
#include "startup/app_runtime.hpp"

namespace pipeline_test {
namespace {

using namespace std::chrono_literals;
using qvd::Json;

constexpr const char* kPin = "864209";
constexpr const char* kNewPin = "975310";
constexpr const char* kNoKey = "FIDO セキュリティキーが接続されていません。";

std::string info_line(const std::string& message) {
  return "[INFO][zevrin_ostrel_lib::device::client] " + message;
}
std::string warn_line(const std::string& message) {
  return "[WARN][zevrin_ostrel_lib::device::client] " + message;
}

struct LoggedCommand {
  std::string command;
  Json args;
  std::string request;  // its wire name
};

class DeviceCommandLogTest : public LoggedTest, public ::testing::WithParamInterface<LoggedCommand> {
 protected:
  void SetUp() override {
    LoggedTest::SetUp();
    zo::mds::replace_process_mds_service(metadata_.tools());
    runtime_ = std::make_unique<zo::AppRuntime>(device_.handler(), clock_);
    handler_ = runtime_->command_handler(
        zo::AppLink{.emit = [](std::string, const Json&) {}, .quit = [](int) {}, .uninstall = {}});
  }

  void TearDown() override {
    runtime_.reset();
    zo::mds::replace_process_mds_service(zo::mds::system_mds_tools());
    LoggedTest::TearDown();
  }

  // Every request takes 12 ms and is answered by `answer`.
  zo::pipeline::ReplyOutcome run(std::function<qvd::ServiceAnswer(const qvd::ServiceRequest&)> answer) {
    device_.answer_with([this, answer](const qvd::ServiceRequest& request, qvd::EventSink) {
      clock_.advance(12ms);
      return answer(request);
    });
    CaughtReply caught;
    handler_(GetParam().command, GetParam().args, caught.reply());
    return caught.outcome();
  }

  bool quiet() const { return GetParam().command == "get_device_status"; }

  void expect_no_pin_logged() {
    const std::string log = log_text();
    EXPECT_EQ(log.find(kPin), std::string::npos) << log;
    EXPECT_EQ(log.find(kNewPin), std::string::npos) << log;
  }

  zo::mds::testing::TestService metadata_;
  softkey::FakeClock clock_;
  ScriptedDevice device_;
  std::unique_ptr<zo::AppRuntime> runtime_;
  zo::pipeline::CommandHandler handler_;
};

TEST_P(DeviceCommandLogTest, ASuccessWritesTheRequestAndItsDuration) {
  const auto outcome = run([](const qvd::ServiceRequest& request) { return ScriptedDevice::default_answer(request, {}); });
  ASSERT_TRUE(outcome.ok) << outcome.error;
  const std::string& request = GetParam().request;
  const std::vector<std::string> expected =
      quiet() ? std::vector<std::string>{}
              : std::vector<std::string>{info_line("Request: " + request),
                                         info_line("Request " + request + " succeeded (12 ms)")};
  EXPECT_EQ(lines(), expected);
  expect_no_pin_logged();
}

TEST_P(DeviceCommandLogTest, AFailureIsAnsweredAndLoggedWithTheServicesTextUnchanged) {
  const auto outcome = run([](const qvd::ServiceRequest&) -> qvd::ServiceAnswer { return qvd::fail(kNoKey); });
  ASSERT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, kNoKey);
  const std::string& request = GetParam().request;
  const std::vector<std::string> expected =
      quiet() ? std::vector<std::string>{warn_line("Request " + request + " failed: " + kNoKey)}
              : std::vector<std::string>{info_line("Request: " + request),
                                         warn_line("Request " + request + " failed (12 ms): " + kNoKey)};
  EXPECT_EQ(lines(), expected);
  expect_no_pin_logged();
}

// A JSON text fits no command's reply.
TEST_P(DeviceCommandLogTest, AnUnreadableReplyFailsWithTheSameTextInTheAnswerAndTheLine) {
  const auto outcome = run([](const qvd::ServiceRequest&) -> qvd::ServiceAnswer { return Json(kPin); });
  ASSERT_FALSE(outcome.ok);
  EXPECT_TRUE(outcome.error.starts_with(zo::device::kReplyReadFailedLeadIn)) << outcome.error;
  const std::string& request = GetParam().request;
  const std::vector<std::string> expected =
      quiet() ? std::vector<std::string>{warn_line("Request " + request + " failed: " + outcome.error)}
              : std::vector<std::string>{info_line("Request: " + request),
                                         warn_line("Request " + request + " failed (12 ms): " + outcome.error)};
  EXPECT_EQ(lines(), expected);
  expect_no_pin_logged();
}

INSTANTIATE_TEST_SUITE_P(
    Commands, DeviceCommandLogTest,
    ::testing::Values(LoggedCommand{"get_device_status", Json::object(), "getDeviceStatus"},
                      LoggedCommand{"select_device", Json{{"deviceId", "/dev/hidraw2"}}, "selectDevice"},
                      LoggedCommand{"get_device_info", Json::object(), "getDeviceInfo"},
                      LoggedCommand{"set_pin", Json{{"pin", kPin}}, "setPin"},
                      LoggedCommand{"change_pin", Json{{"currentPin", kPin}, {"newPin", kNewPin}}, "changePin"},
                      LoggedCommand{"get_pin_retries", Json::object(), "getPinRetries"},
                      LoggedCommand{"set_min_pin_length", Json{{"pin", kPin}, {"minLength", 8}}, "setMinPinLength"},
                      LoggedCommand{"force_change_pin", Json{{"pin", kPin}}, "forceChangePin"},
                      LoggedCommand{"toggle_always_uv", Json{{"pin", kPin}}, "toggleAlwaysUv"},
                      LoggedCommand{"get_passkey_metadata", Json{{"pin", kPin}}, "getPasskeyMetadata"},
                      LoggedCommand{"list_passkeys", Json{{"pin", kPin}}, "listPasskeys"},
                      LoggedCommand{"delete_passkey", Json{{"credentialId", "a1b2"}, {"pin", kPin}}, "deletePasskey"}),
    [](const auto& info) { return info.param.command; });

}  // namespace
}  // namespace pipeline_test
