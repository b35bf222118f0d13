// execute_ctap_command through the dispatcher to the device service and a software key: the
// request as the page sends it, the answer as the page receives it, the keep-alive events before
// the answer, and the request lines of the device client.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "pipeline_support.hpp"
#include "platform/developer_mode.hpp"
#include "softkey/fake_clock.hpp"
#include "softkey/soft_hid_backend.hpp"
#include "startup/app_runtime.hpp"

namespace pipeline_test {
namespace {

using ::testing::ElementsAre;
using ::testing::MatchesRegex;
using qvd::Json;

constexpr const char* kPath = "/dev/hidraw1";

class CtapConsoleCommandTest : public LoggedTest {
 protected:
  void SetUp() override {
    LoggedTest::SetUp();
    ASSERT_TRUE(zo::platform::process_developer_mode().set(true).ok());
    runtime_ = std::make_unique<zo::AppRuntime>(service_);
    handler_ = runtime_->command_handler(zo::AppLink{
        .emit = [this](std::string event, const Json& payload) {
          events_.emitter()(event, payload);
          answered_before_event_ = answered_before_event_ || answered_;
        },
        .quit = {},
        .uninstall = {}});
  }

  void TearDown() override {
    runtime_.reset();
    ASSERT_TRUE(zo::platform::process_developer_mode().set(false).ok());
    LoggedTest::TearDown();
  }

  zo::pipeline::ReplyOutcome invoke(const Json& args) {
    CaughtReply caught;
    handler_("execute_ctap_command", args, caught.reply());
    auto outcome = caught.outcome();
    answered_ = true;
    return outcome;
  }

  softkey::FakeClock clock_;
  softkey::SoftHidBackend keys_{clock_};
  qvd::DeviceService service_{keys_, clock_};
  EmittedEvents events_;
  bool answered_ = false;
  bool answered_before_event_ = false;
  std::unique_ptr<zo::AppRuntime> runtime_;
  zo::pipeline::CommandHandler handler_;
};

TEST_F(CtapConsoleCommandTest, AnswersTheTwelveMembersInOrderAndLogsTheRequest) {
  keys_.plug(kPath, softkey::KeyConfig::ctap21());
  const auto outcome = invoke({{"request", {{"commandType", "cbor"}, {"cmdCode", nullptr}, {"payloadHex", "04"}}}});
  ASSERT_TRUE(outcome.ok) << outcome.error;
  std::vector<std::string> members;
  for (const auto& [name, value] : outcome.value.items()) members.push_back(name);
  EXPECT_EQ(members, (std::vector<std::string>{"success", "commandType", "cmdCode", "cid", "statusCode", "statusName",
                                               "responseHex", "responseLen", "decodedCbor", "packets", "elapsedMs",
                                               "errorMessage"}));
  std::vector<std::string> packet_members;
  for (const auto& [name, value] : outcome.value["packets"][0].items()) packet_members.push_back(name);
  EXPECT_EQ(packet_members,
            (std::vector<std::string>{"direction", "packetType", "cid", "cmd", "seq", "payloadLen", "rawHex"}));
  EXPECT_TRUE(outcome.value["packets"][0]["seq"].is_null());
  EXPECT_EQ(outcome.value["statusName"], "0x00 CTAP2_OK (成功)");
  EXPECT_THAT(lines(), ElementsAre("[INFO][zevrin_ostrel_lib::device::client] Request: executeCtapCommand",
                                   MatchesRegex(R"(\[INFO\]\[zevrin_ostrel_lib::device::client\] Request )"
                                                R"(executeCtapCommand succeeded \([0-9]+ ms\))")));
}

TEST_F(CtapConsoleCommandTest, AnErrorPacketResolvesTheCommandWithSuccessFalse) {
  keys_.plug(kPath, softkey::KeyConfig::ctap21()).inject(softkey::ReplyFault::error_packet(0x06, softkey::kCmdCbor));
  const auto outcome = invoke({{"request", {{"commandType", "cbor"}, {"payloadHex", "04"}}}});
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(outcome.value["success"], false);
  EXPECT_EQ(outcome.value["errorMessage"], "CTAPHID通信エラー: 0x06 - CTAPHID_ERR_BUSY (デバイスビジー)");
}

TEST_F(CtapConsoleCommandTest, KeepalivesReachTheWindowBeforeTheAnswer) {
  softkey::SoftKey& key = keys_.plug(kPath, softkey::KeyConfig::ctap21());
  key.delay_next_reply(std::chrono::milliseconds(250), softkey::KeepaliveStatus::Processing);
  const auto outcome = invoke({{"request", {{"commandType", "cbor"}, {"payloadHex", "04"}, {"timeoutMs", 15000}}}});
  ASSERT_TRUE(outcome.ok) << outcome.error;
  const auto events = events_.taken();
  ASSERT_EQ(events.size(), 2u);
  for (const auto& [event, payload] : events) {
    EXPECT_EQ(event, "ctap-keepalive");
    EXPECT_EQ(payload, (Json{{"status", 1}, {"message", "処理中 (Processing)..."}}));
  }
  EXPECT_FALSE(answered_before_event_);
}

struct RefusedCase {
  const char* name;
  Json args;
  std::string reason;
};

class RefusedRequest : public CtapConsoleCommandTest, public ::testing::WithParamInterface<RefusedCase> {};
void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }

TEST_P(RefusedRequest, NeverReachesTheDeviceService) {
  keys_.plug(kPath, softkey::KeyConfig::ctap21());
  const auto outcome = invoke(GetParam().args);
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, "invalid args `request` for command `execute_ctap_command`: " + GetParam().reason);
  EXPECT_TRUE(lines().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedRequest,
    ::testing::Values(
        RefusedCase{"no request", Json::object(), "command execute_ctap_command missing required key request"},
        RefusedCase{"no payload", {{"request", {{"commandType", "cbor"}}}}, "missing field `payloadHex`"},
        RefusedCase{"no type", {{"request", {{"payloadHex", "04"}}}}, "missing field `commandType`"},
        RefusedCase{"a code beyond a byte",
                    {{"request", {{"commandType", "raw"}, {"cmdCode", 300}, {"payloadHex", ""}}}},
                    "field `cmdCode`: invalid value: integer out of range, expected an integer from 0 to 255"},
        RefusedCase{"a negative time-out",
                    {{"request", {{"commandType", "cbor"}, {"payloadHex", ""}, {"timeoutMs", -1}}}},
                    "field `timeoutMs`: invalid value: integer out of range, expected an integer from 0 to "
                    "18446744073709551615"}),
    [](const auto& info) {
      std::string name = info.param.name;
      std::replace(name.begin(), name.end(), ' ', '_');
      std::erase(name, '-');
      return name;
    });

}  // namespace
}  // namespace pipeline_test
