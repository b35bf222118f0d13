// Developer mode as the back end holds it: kept across runs in the config folder, switched on
// only by the unlock keys the window itself saw, switched off by anyone, and the developer-only
// commands refused while it is off (the playground and the health check are not developer-only).

#include "platform/developer_mode.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>

#include "pipeline/dispatcher.hpp"
#include "pipeline_support.hpp"
#include "platform/developer_mode_services.hpp"
#include "platform/shell_services.hpp"
#include "softkey/fake_clock.hpp"
#include "softkey/soft_hid_backend.hpp"
#include "startup/app_runtime.hpp"

namespace pipeline_test {
namespace {

using qvd::Json;
using zo::platform::DeveloperMode;
using zo::platform::UnlockKeySequence;

std::string content_of(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class DeveloperModeFile : public LoggedTest {
 protected:
  std::filesystem::path file() const { return root_ / "config" / "zevrin" / "developer-mode"; }
};

TEST_F(DeveloperModeFile, IsOffUntilSwitchedOnAndKeepsItsStateAcrossRuns) {
  DeveloperMode first;
  first.keep_in(file());
  EXPECT_FALSE(first.is_on());
  ASSERT_TRUE(first.set(true).ok());
  EXPECT_TRUE(first.is_on());
  EXPECT_EQ(content_of(file()), "true");
  EXPECT_EQ(std::filesystem::status(file().parent_path()).permissions(), std::filesystem::perms::owner_all);

  DeveloperMode second;
  second.keep_in(file());
  EXPECT_TRUE(second.is_on());
  ASSERT_TRUE(second.set(false).ok());
  EXPECT_EQ(content_of(file()), "false");

  DeveloperMode third;
  third.keep_in(file());
  EXPECT_FALSE(third.is_on());
}

TEST_F(DeveloperModeFile, AnythingButTrueIsOff) {
  std::filesystem::create_directories(file().parent_path());
  for (const std::string content : {"TRUE", "true\n", "1", "", "on"}) {
    std::ofstream(file(), std::ios::binary | std::ios::trunc) << content;
    DeveloperMode mode;
    mode.keep_in(file());
    EXPECT_FALSE(mode.is_on()) << content;
  }
}

TEST_F(DeveloperModeFile, SwitchingOnThatCannotBeStoredLeavesItOffAndSwitchingOffAlwaysWorks) {
  DeveloperMode mode;
  mode.keep_in(file());
  ASSERT_TRUE(mode.set(true).ok());
  // A file where the config folder was: nothing can be stored any more, even by root.
  std::filesystem::remove_all(file().parent_path());
  std::ofstream(file().parent_path()) << "in the way";

  EXPECT_FALSE(mode.set(false).ok());
  EXPECT_FALSE(mode.is_on());
  EXPECT_FALSE(mode.set(true).ok());
  EXPECT_FALSE(mode.is_on());
}

// Never reached: the developer-mode services use no dialog.
class NoDesktop final : public zo::platform::DesktopServices {
 public:
  void show_save_dialog(zo::platform::SaveDialogOptions, zo::pipeline::Reply) override {}
  void open_url(std::string, zo::pipeline::Reply) override {}
  void reveal_item_in_dir(std::string, zo::pipeline::Reply) override {}
};

class DeveloperModeServices : public ::testing::Test {
 protected:
  zo::pipeline::ReplyOutcome call(std::string_view service) {
    zo::AsyncRuntime runtime(1);
    std::vector<zo::pipeline::Route> routes;
    zo::pipeline::add_routes(
        routes, zo::platform::shell_services(),
        std::make_shared<const zo::platform::ShellServiceEnv>(zo::platform::ShellServiceEnv{desktop_, grants_, mode_, keys_}));
    const zo::pipeline::CommandDispatcher dispatcher(runtime, std::move(routes));
    CaughtReply caught;
    dispatcher.dispatch(std::string(service), Json::object(), caught.reply());
    return caught.outcome();
  }

  void type_unlock_keys() {
    for (const std::string_view key : zo::platform::kDeveloperUnlockKeys) {
      keys_.on_key_press(key, false, UnlockKeySequence::Clock::now());
    }
  }

  NoDesktop desktop_;
  zo::platform::UserFileGrants grants_;
  DeveloperMode mode_;
  UnlockKeySequence keys_;
};

TEST_F(DeveloperModeServices, AnUnlockWithoutTheWindowsKeysIsRefused) {
  const zo::pipeline::ReplyOutcome unlock = call("plugin:devmode|unlock");
  EXPECT_FALSE(unlock.ok);
  EXPECT_EQ(unlock.error, zo::platform::kUnlockKeysNotTypedText);
  EXPECT_EQ(call("plugin:devmode|status").value, false);
}

TEST_F(DeveloperModeServices, TheWindowsKeysUnlockOnceAndTheLockNeedsNothing) {
  type_unlock_keys();
  EXPECT_EQ(call("plugin:devmode|unlock").value, true);
  EXPECT_EQ(call("plugin:devmode|status").value, true);
  EXPECT_FALSE(call("plugin:devmode|unlock").ok) << "the typed keys are used up";

  type_unlock_keys();
  EXPECT_EQ(call("plugin:devmode|unlock").value, false) << "already on";

  const zo::pipeline::ReplyOutcome lock = call("plugin:devmode|lock");
  EXPECT_TRUE(lock.ok);
  EXPECT_EQ(call("plugin:devmode|status").value, false);
}

// The commands through the program's own table, as the page calls them.
class DeveloperOnlyCommands : public LoggedTest {
 protected:
  void TearDown() override {
    ASSERT_TRUE(zo::platform::process_developer_mode().set(false).ok());
    LoggedTest::TearDown();
  }

  zo::pipeline::ReplyOutcome call(const std::string& name, const Json& args) {
    zo::AppRuntime runtime(service_);
    const zo::pipeline::CommandHandler handler = runtime.command_handler(
        zo::AppLink{.emit = [](std::string, const Json&) {}, .quit = [](int) {}, .uninstall = {}});
    CaughtReply caught;
    handler(name, args, caught.reply());
    return caught.outcome();
  }

  softkey::FakeClock clock_;
  softkey::SoftHidBackend keys_{clock_};
  qvd::DeviceService service_{keys_, clock_};
};

const std::map<std::string, Json>& developer_only_commands() {
  static const std::map<std::string, Json> commands = {
      {"execute_ctap_command", {{"request", {{"commandType", "wink"}, {"payloadHex", ""}}}}},
      {"dev_read_file_text", {{"path", "/etc/hostname"}}},
      {"dev_parse_jwt", {{"jwt", "eyJhbGciOiJub25lIn0.e30."}}},
      {"dev_encode_cbor", {{"json", "{}"}}},
      {"dev_decode_cbor", {{"hex", "a0"}}},
  };
  return commands;
}

TEST_F(DeveloperOnlyCommands, AreRefusedWhileDeveloperModeIsOff) {
  keys_.plug("/dev/hidraw1", softkey::KeyConfig::ctap21());
  for (const auto& [name, args] : developer_only_commands()) {
    const zo::pipeline::ReplyOutcome outcome = call(name, args);
    EXPECT_FALSE(outcome.ok) << name;
    EXPECT_EQ(outcome.error, zo::platform::kDeveloperModeOffText) << name;
  }
}

TEST_F(DeveloperOnlyCommands, RunWhileDeveloperModeIsOn) {
  keys_.plug("/dev/hidraw1", softkey::KeyConfig::ctap21());
  ASSERT_TRUE(zo::platform::process_developer_mode().set(true).ok());
  for (const auto& [name, args] : developer_only_commands()) {
    EXPECT_NE(call(name, args).error, zo::platform::kDeveloperModeOffText) << name;
  }
  EXPECT_TRUE(call("execute_ctap_command", developer_only_commands().at("execute_ctap_command")).ok);
}

TEST_F(DeveloperOnlyCommands, ThePlaygroundAndTheHealthCheckAreNotDeveloperOnly) {
  const std::map<std::string, Json> everyone = {
      {"playground_pin_requirement", {{"request", {{"operation", "register"}, {"userVerification", "preferred"}}}}},
      {"run_health_check", Json::object()},
  };
  for (const auto& [name, args] : everyone) EXPECT_NE(call(name, args).error, zo::platform::kDeveloperModeOffText) << name;
}

}  // namespace
}  // namespace pipeline_test
