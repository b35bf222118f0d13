// Every one of the 54 commands reaches its body over a real device service on software keys.

#include <map>
#include <set>

#include <gtest/gtest.h>

#include "mds/service.hpp"
#include "pipeline_support.hpp"
#include "platform/developer_mode.hpp"
#include "softkey/fake_clock.hpp"
#include "softkey/soft_hid_backend.hpp"
#include "startup/app_runtime.hpp"
#include "startup/command_table.hpp"

namespace pipeline_test {
namespace {

using qvd::Json;

// Arguments every command accepts.
std::map<std::string, Json> valid_arguments(const std::filesystem::path& folder) {
  // Commands without arguments still get an empty object, not null.
  const Json none = Json::object();
  const Json pin = {{"pin", "1234"}};
  const Json tags = Json::array({"office"});
  // The values need only the right names and types; a command may still refuse them for its own
  // reasons, such as a file that does not exist. Files to be written lie under the given folder,
  // which the fixture removes. A brace list of name and value pairs becomes a JSON object, so
  // lists are spelled Json::array(). A new command needs an entry here, or the routing test fails.
  return {
      {"exit_app", none},
      {"write_frontend_log", {{"level", "info"}, {"message", "hello"}}},
      {"save_binary_file", {{"filePath", (folder / "saved.bin").string()}, {"dataBase64", "AAEC"}}},
      {"uninstall_app", {{"keepData", true}}},
      {"get_device_status", none},
      {"select_device", {{"deviceId", "/dev/hidraw9"}}},
      {"get_device_info", none},
      {"set_pin", pin},
      {"change_pin", {{"currentPin", "1234"}, {"newPin", "5678"}}},
      {"get_pin_retries", none},
      {"set_min_pin_length", {{"minLength", 8}}},
      {"force_change_pin", pin},
      {"toggle_always_uv", pin},
      {"get_passkey_metadata", none},
      {"list_passkeys", none},
      {"delete_passkey", {{"credentialId", "00ff"}}},
      {"get_bio_sensor_info", none},
      {"list_fingerprints", pin},
      {"set_fingerprint_name", {{"templateId", "01"}, {"name", "thumb"}, {"pin", "1234"}}},
      {"remove_fingerprint", {{"templateId", "01"}, {"pin", "1234"}}},
      {"start_bio_enroll", pin},
      {"cancel_bio_enroll", none},
      {"start_reset_wizard", none},
      {"cancel_reset", none},
      {"reset_device", none},
      {"get_registered_keys", none},
      {"register_key", {{"nickname", "n"}, {"colorTag", "blue"}, {"memo", ""}, {"tags", tags}}},
      {"reregister_key", {{"recordId", "r"}, {"allowModelMismatch", false}}},
      {"identify_connected_key", none},
      {"identify_connected_key_silent", none},
      {"update_key_memo", {{"id", "r"}, {"nickname", "n"}, {"colorTag", "blue"}, {"memo", ""}, {"tags", tags}}},
      {"delete_registered_key", {{"id", "r"}}},
      {"export_backup_password", {{"password", "secret"}}},
      {"export_backup_hmac", none},
      {"inspect_backup_file", {{"backupContent", "{}"}}},
      {"import_backup_password", {{"backupContent", "{}"}, {"password", "secret"}}},
      {"import_backup_hmac", {{"backupContent", "{}"}}},
      {"save_backup_file", {{"filePath", (folder / "backup.json").string()}, {"content", "{}"}}},
      {"get_ledger_template", none},
      {"save_ledger_template", {{"template", {{"version", 1}, {"fields", Json::array()}}}}},
      {"export_ledger_csv",
       {{"filePath", (folder / "ledger.csv").string()},
        {"headers", Json::array()},
        {"labels", {{"yes", "Yes"}, {"no", "No"}, {"archivedSuffix", " (archived)"}}}}},
      {"get_mds_status", none},
      {"update_mds", none},
      {"lookup_mds", {{"aaguid", "00000000-0000-0000-0000-000000000000"}}},
      {"lookup_mds_raw", {{"aaguid", "00000000-0000-0000-0000-000000000000"}}},
      {"run_health_check", none},
      {"playground_register",
       {{"request",
         {{"userName", "alice"}, {"userVerification", "preferred"}, {"residentKey", "discouraged"},
          {"attestation", "none"}, {"algorithms", Json::array({"es256"})}}}}},
      {"playground_authenticate",
       {{"request",
         {{"allowCredentials", Json::array()}, {"knownCredentials", Json::array()}, {"userVerification", "preferred"}}}}},
      {"playground_pin_requirement", {{"request", {{"operation", "register"}, {"userVerification", "preferred"}}}}},
      {"execute_ctap_command", {{"request", {{"commandType", "wink"}, {"payloadHex", ""}}}}},
      {"dev_read_file_text", {{"path", (folder / "missing.txt").string()}}},
      {"dev_parse_jwt", {{"jwt", "a.b.c"}}},
      {"dev_encode_cbor", {{"json", "{}"}}},
      {"dev_decode_cbor", none},
  };
}

// The service is built from the software keys and the clock, and the keys from the clock, so the
// members must stay in this order.
class RoutingTest : public LoggedTest {
 protected:
  softkey::FakeClock clock_;
  softkey::SoftHidBackend keys_{clock_};
  qvd::DeviceService service_{keys_, clock_};
};

// Success is not asked of the commands, as no key is plugged in and many values are placeholders.
// An answer other than an unknown command or an argument error shows that the command's own body
// was reached.
TEST_F(RoutingTest, EveryCommandReachesItsBody) {
  const std::map<std::string, Json> arguments = valid_arguments(root_);
  const auto names = zo::command_names();
  // The set drops repeated names. Equal sizes here, and the check in the loop that each name has
  // arguments, together prove that the table and the map hold the same commands.
  ASSERT_EQ(std::set<std::string>(names.begin(), names.end()).size(), arguments.size());

  // The metadata commands reach neither the network nor the user's data folder.
  zo::mds::replace_process_mds_service(zo::mds::MdsServiceTools{
      .data_folder = [this]() -> qvd::Result<std::filesystem::path> { return root_ / "data"; },
      .download = [] { return qvd::Result<std::string>(qvd::fail("offline")); },
      .verify = [](std::string_view, std::chrono::system_clock::time_point) {
        return qvd::Result<std::string>(qvd::fail("not verified"));
      },
      .now = [] { return std::chrono::system_clock::now(); },
  });
  // This switch is shared by the whole process, so it is turned on before the commands run and off
  // again at the end.
  ASSERT_TRUE(zo::platform::process_developer_mode().set(true).ok());
  zo::AppRuntime runtime(service_);
  // Starts at -1 so that a quit that never came can be told from a quit with code 0. It is atomic
  // because the callback need not run on the test's thread.
  std::atomic<int> quit_code{-1};
  const zo::pipeline::CommandHandler handler = runtime.command_handler(
      zo::AppLink{.emit = [](std::string, const Json&) {},
                  .quit = [&](int code) { quit_code = code; },
                  .uninstall = {},
                  .desktop = {},
                  .data_folder = [this]() -> qvd::Result<std::filesystem::path> { return root_ / "data"; }});

  for (const std::string_view name_view : names) {
    const std::string name(name_view);
    // Ends the test with the command's name; otherwise at() would throw on the missing entry.
    ASSERT_TRUE(arguments.contains(name)) << name;
    CaughtReply caught;
    handler(name, arguments.at(name), caught.reply());
    // Waits for the answer, so the commands run one after another. A command that stays silent for
    // 20 seconds is reported by outcome() itself: its "<no answer>" error would pass both checks
    // below.
    const auto outcome = caught.outcome();
    EXPECT_NE(outcome.error, "Command " + name + " not found");
    // Looks for the words anywhere in the message, since the full text also names the argument and
    // the command.
    EXPECT_EQ(outcome.error.find("invalid args"), std::string::npos) << name << ": " << outcome.error;
  }
  // Checked after the loop, when exit_app has been answered: it must have asked to quit with code
  // 0.
  EXPECT_EQ(quit_code.load(), 0);
  // Puts the real tools back. The replacements serve the whole process and one of them holds this
  // fixture, which is gone once the test ends.
  zo::mds::replace_process_mds_service(zo::mds::system_mds_tools());
  ASSERT_TRUE(zo::platform::process_developer_mode().set(false).ok());
}

// The same route with a key present, checking the content of the answer rather than only that one
// came.
TEST_F(RoutingTest, StatusOfAPluggedSoftwareKey) {
  // Plugged in before the runtime is built and the status asked for, so the first request already
  // finds it.
  keys_.plug("/dev/hidraw3", softkey::KeyConfig::ctap21());
  zo::AppRuntime runtime(service_);
  const zo::pipeline::CommandHandler handler = runtime.command_handler(
      zo::AppLink{.emit = [](std::string, const Json&) {}, .quit = [](int) {}, .uninstall = {}});
  CaughtReply caught;
  handler("get_device_status", Json::object(), caught.reply());
  ASSERT_TRUE(caught.outcome().ok) << caught.outcome().error;
  // outcome() returns a copy each time. Binding the reference directly to a member of that
  // temporary keeps the whole outcome alive until the end of the test.
  const Json& status = caught.outcome().value;
  EXPECT_EQ(status["connected"], true);
  EXPECT_EQ(status["deviceCount"], 1);
  // No select_device was sent, so this also shows that a lone key is selected without being asked
  // for.
  EXPECT_EQ(status["selectedDeviceId"], "/dev/hidraw3");
}

}  // namespace
}  // namespace pipeline_test
