// The fingerprint commands over a real device service on software keys: the names kept on this
// computer laid over the key's, kept when the key refuses them or a removal, the enrolment's
// events reaching the window, and the one warning they log.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>

#include "commands_temp_folder.hpp"
#include "pipeline_support.hpp"
#include "softkey/fake_clock.hpp"
#include "softkey/soft_hid_backend.hpp"
#include "startup/app_runtime.hpp"

namespace pipeline_test {
namespace {

using qvd::Json;
using softkey::KeyConfig;
using zo::commands::testing::read_bytes;
using zo::commands::testing::write_bytes;

// The one place where keys are plugged in by these tests.
constexpr const char* kPath = "/dev/hidraw2";

// Sends commands by name through the runtime's handler, as the window would, and then looks at the
// results from three sides: the reply, the software key's own store, and fingerprints.json in the
// test's data folder.
class FingerprintCommands : public LoggedTest {
 protected:
  void SetUp() override {
    LoggedTest::SetUp();
    runtime_ = std::make_unique<zo::AppRuntime>(service_);
    // Events are recorded first and then passed to on_event_, so a hook that runs during a command
    // finds its event already in the list.
    handler_ = runtime_->command_handler(zo::AppLink{
        .emit =
            [this, record = events_.emitter()](std::string event, const Json& payload) {
              record(event, payload);
              if (on_event_) on_event_();
            },
        .quit = [](int) {},
        .uninstall = {},
        .desktop = nullptr,
        .data_folder = [this]() -> qvd::Result<std::filesystem::path> { return root_ / "data"; },
    });
  }

  void TearDown() override {
    // The runtime goes before the base fixture cleans up, and while the service it was built on
    // still exists.
    runtime_.reset();
    LoggedTest::TearDown();
  }

  // Each key has the PIN 1234, so a command given 9999 is refused by the key itself. The reference
  // returned lets a test add fingerprints and later see what the key holds.
  softkey::SoftKey& plug(KeyConfig config = KeyConfig::ctap21()) {
    return keys_.plug(kPath, config.with_pin("1234").with_bio_enrollment({0x09, 0x40}));
  }

  zo::pipeline::ReplyOutcome invoke(const std::string& name, Json args = Json::object()) {
    // Every call has a reply of its own, which lets the cancel test invoke a second command while
    // the first is still waiting.
    CaughtReply caught;
    handler_(name, std::move(args), caught.reply());
    return caught.outcome();
  }

  Json list() {
    const auto outcome = invoke("list_fingerprints", {{"pin", "1234"}});
    EXPECT_TRUE(outcome.ok) << outcome.error;
    return outcome.value;
  }

  std::string stored_file() const { return read_bytes(root_ / "data" / "fingerprints.json"); }

  // Writes past the application, so a test can start from content that the commands themselves
  // would never produce.
  void store(const std::string& content) const { write_bytes(root_ / "data" / "fingerprints.json", content); }

  // The lines written under the commands' own target.
  std::vector<std::string> command_lines() const {
    std::vector<std::string> found;
    for (const std::string& line : lines()) {
      if (line.find("[zevrin_ostrel_lib::commands]") != std::string::npos) found.push_back(line);
    }
    return found;
  }

  softkey::FakeClock clock_;
  softkey::SoftHidBackend keys_{clock_};
  qvd::DeviceService service_{keys_, clock_};
  EmittedEvents events_;
  std::function<void()> on_event_;  // called on the thread that emits, after the event is recorded
  std::unique_ptr<zo::AppRuntime> runtime_;
  zo::pipeline::CommandHandler handler_;
};

TEST_F(FingerprintCommands, TheListShowsTheKeysNamesWithoutAStore) {
  auto& key = plug();
  key.add_fingerprint({{0x01}, "Thumb"});
  key.add_fingerprint({{0x02}, std::nullopt});
  // A fingerprint without a name on the key is still listed, under a substitute name with a
  // number.
  EXPECT_EQ(list().dump(),
            R"([{"templateId":"01","friendlyName":"Thumb"},{"templateId":"02","friendlyName":"指紋 2"}])");
  // Listing must not create the store.
  EXPECT_FALSE(std::filesystem::exists(root_ / "data" / "fingerprints.json"));
}

TEST_F(FingerprintCommands, StoredNamesReplaceTheKeysUnlessBlankOrOfAnotherId) {
  auto& key = plug();
  // The ids have two bytes, 0x0A and 1 to 4, and are written in lower-case hex: 0a01 to 0a04.
  for (std::uint8_t id = 1; id <= 4; ++id) key.add_fingerprint({{0x0A, id}, "key " + std::to_string(id)});
  // A stored name is shown exactly as it is, outer spaces included, because trimming belongs to
  // setting a name. The name for 0a03 is one full-width space and counts as blank. 0A04 does not
  // match the id 0a04, as ids are compared with their case.
  store(R"({"0a01": "  spaced  ", "0a02": "   ", "0a03": "　", "0A04": "other case"})");
  const Json names = list();
  std::vector<std::string> shown;
  for (const Json& entry : names) shown.push_back(entry["friendlyName"]);
  EXPECT_EQ(shown, (std::vector<std::string>{"  spaced  ", "key 2", "key 3", "key 4"}));
}

TEST_F(FingerprintCommands, AStoreThatCannotBeReadLeavesTheKeysNames) {
  auto& key = plug();
  key.add_fingerprint({{0x01}, "Thumb"});
  // Valid JSON, but an array where an object of names is expected. The list must still succeed.
  store("[]");
  EXPECT_EQ(list()[0]["friendlyName"], "Thumb");
}

TEST_F(FingerprintCommands, ANameIsTrimmedStoredAndGivenToTheKey) {
  auto& key = plug();
  key.add_fingerprint({{0x01}, std::nullopt});
  const auto outcome =
      invoke("set_fingerprint_name", {{"templateId", "01"}, {"name", "  Thumb\u3000"}, {"pin", "1234"}});
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(outcome.value, Json(nullptr));
  EXPECT_EQ(key.stored().fingerprints[0].name, "Thumb");
  EXPECT_EQ(stored_file(), "{\n  \"01\": \"Thumb\"\n}");
  // The key accepted the name, so there must be no warning.
  EXPECT_TRUE(command_lines().empty());
}

struct RefusedNameCase {
  const char* name;
  KeyConfig config;
  const char* pin;
  // The reason as it appears between the parentheses of the warning.
  const char* key_failure;
};

class RefusedName : public FingerprintCommands, public ::testing::WithParamInterface<RefusedNameCase> {};

TEST_P(RefusedName, IsKeptHereAndShownWithAWarning) {
  auto& key = plug(GetParam().config);
  key.add_fingerprint({{0x01}, std::nullopt});
  const auto outcome =
      invoke("set_fingerprint_name", {{"templateId", "01"}, {"name", "Thumb"}, {"pin", GetParam().pin}});
  // The command succeeds although the key refused the name, since the copy on this computer is
  // what the list will show. The refusal is visible only in the log.
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(outcome.value, Json(nullptr));
  EXPECT_EQ(key.stored().fingerprints[0].name, std::nullopt);
  // Comparing the whole list also proves that the warning is written once.
  EXPECT_EQ(command_lines(), std::vector<std::string>{
                                 std::string("[WARN][zevrin_ostrel_lib::commands] [set_fingerprint_name] Security key "
                                             "hardware rename skipped/failed (") +
                                 GetParam().key_failure + "), stored in local database."});
  EXPECT_EQ(list()[0]["friendlyName"], "Thumb");
}

KeyConfig keeping_no_names() {
  KeyConfig config = KeyConfig::ctap21();
  // A maximum name length of 0 is how this key says that it keeps no names.
  config.fingerprint_sensor.max_template_friendly_name = 0;
  return config;
}

// The two cases fail at different points: one key cannot keep names at all, the other could but is
// given the wrong PIN. Both must end with the same stored name and a warning that differs only in
// its reason.
INSTANTIATE_TEST_SUITE_P(
    Keys, RefusedName,
    ::testing::Values(RefusedNameCase{"KeepsNoNames", keeping_no_names(), "1234",
                                      "KEY_DOES_NOT_SUPPORT_FRIENDLY_NAME: "
                                      "このセキュリティキーはハードウェア内への指紋名保存に対応していません。"},
                      RefusedNameCase{"WrongPin", KeyConfig::ctap21(), "9999",
                                      "指紋の名前変更に失敗しました: 0x31 CTAP2_ERR_PIN_INVALID"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FingerprintCommands, ARemovalDropsTheStoredNameOnceTheKeyRemovedTheFingerprint) {
  auto& key = plug();
  key.add_fingerprint({{0x01}, "Thumb"});
  key.add_fingerprint({{0x02}, "Index"});
  store(R"({"01": "Left thumb", "02": "Left index"})");
  const auto outcome = invoke("remove_fingerprint", {{"templateId", "01"}, {"pin", "1234"}});
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_EQ(key.stored().fingerprints.size(), 1u);
  // Only the entry of the removed id goes; the name stored for 02 stays.
  EXPECT_EQ(stored_file(), "{\n  \"02\": \"Left index\"\n}");
}

TEST_F(FingerprintCommands, ARefusedRemovalKeepsTheStoredName) {
  auto& key = plug();
  key.add_fingerprint({{0x01}, "Thumb"});
  store(R"({"01": "Left thumb"})");
  // The wrong PIN makes the key refuse. The stored name may be dropped only after the key has
  // removed the fingerprint, or the list would lose the name of one that is still there.
  const auto outcome = invoke("remove_fingerprint", {{"templateId", "01"}, {"pin", "9999"}});
  ASSERT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, "指紋の削除に失敗しました: 0x31 CTAP2_ERR_PIN_INVALID");
  EXPECT_EQ(key.stored().fingerprints.size(), 1u);
  EXPECT_EQ(list()[0]["friendlyName"], "Left thumb");
}

TEST_F(FingerprintCommands, AnEnrolmentReportsToTheWindowAndKeepsTheNameGiven) {
  auto& key = plug();
  const auto outcome = invoke("start_bio_enroll", {{"pin", "1234"}, {"friendlyName", " Index\u3000"}});
  ASSERT_TRUE(outcome.ok) << outcome.error;
  ASSERT_EQ(key.stored().fingerprints.size(), 1u);
  // The id is not known beforehand, so it is taken from the reply and then used to check the file
  // and the last event.
  const std::string id = outcome.value["templateId"];
  EXPECT_EQ(outcome.value, (Json{{"templateId", id}, {"friendlyName", "Index"}}));
  EXPECT_EQ(stored_file(), "{\n  \"" + id + "\": \"Index\"\n}");
  const auto emitted = events_.taken();
  // The sensor takes 4 samples, which gives 1 waiting, 3 times 2 for the further samples, and 1
  // completed: 8 events.
  ASSERT_EQ(emitted.size(), 8u);  // waiting, then lift and waiting for each further sample, completed
  EXPECT_TRUE(std::all_of(emitted.begin(), emitted.end(),
                          [](const auto& event) { return event.first == "bio-enroll-progress"; }));
  EXPECT_EQ(emitted.back().second["phase"], "completed");
  EXPECT_EQ(emitted.back().second["templateId"], id);
}

TEST_F(FingerprintCommands, AnEnrolmentWithoutANameStoresNothing) {
  plug();
  const Json without_name = {{"pin", "1234"}};
  // The three ways of giving no name: the member is absent, is null, or holds nothing but blanks.
  // Each is answered with the general name, which is not stored, so that a name later set on the
  // key is not hidden by it.
  for (const Json& args : {without_name, Json{{"pin", "1234"}, {"friendlyName", nullptr}},
                           Json{{"pin", "1234"}, {"friendlyName", " \u3000"}}}) {
    const auto outcome = invoke("start_bio_enroll", args);
    ASSERT_TRUE(outcome.ok) << outcome.error;
    EXPECT_EQ(outcome.value["friendlyName"], "指紋");
  }
  EXPECT_FALSE(std::filesystem::exists(root_ / "data" / "fingerprints.json"));
}

// The window's cancel, sent while the enrolment holds its worker and the key, is answered at once
// on another worker, and the enrolment ends with the cancellation text.
TEST_F(FingerprintCommands, ACancelWhileTheEnrolmentRunsEndsIt) {
  auto& key = plug();
  bool cancel_sent = false;
  on_event_ = [&] {
    // Only the first event sends the cancel; any later one returns here.
    if (std::exchange(cancel_sent, true)) return;
    // Runs on the thread that emits the event, so the enrolment stands still until the cancel is
    // answered. A cancel that had to wait for the enrolment would never come back.
    const auto cancelled = invoke("cancel_bio_enroll");
    EXPECT_TRUE(cancelled.ok) << cancelled.error;
    EXPECT_EQ(cancelled.value, Json(nullptr));
  };
  const auto outcome = invoke("start_bio_enroll", {{"pin", "1234"}, {"friendlyName", "Index"}});
  ASSERT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, "指紋登録がキャンセルされました。");
  // A cancelled enrolment leaves nothing behind, on the key or in the file.
  EXPECT_TRUE(key.stored().fingerprints.empty());
  EXPECT_FALSE(std::filesystem::exists(root_ / "data" / "fingerprints.json"));
}

TEST_F(FingerprintCommands, SensorInfoAndACancelWithoutAKey) {
  // With no key plugged in and no enrolment running, a cancel is still answered with null and is
  // not an error.
  EXPECT_EQ(invoke("cancel_bio_enroll").value, Json(nullptr));
  plug();
  const auto info = invoke("get_bio_sensor_info");
  ASSERT_TRUE(info.ok) << info.error;
  EXPECT_EQ(info.value.dump(), R"({"fingerprintKind":"touch","maxCaptureSamples":4,"maxNameLength":15})");
}

}  // namespace
}  // namespace pipeline_test
