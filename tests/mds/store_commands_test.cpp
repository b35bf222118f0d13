// The four metadata commands through the real dispatcher: their replies, their argument
// checks, and their logging (only the update writes lines; status and lookups stay silent).

#include <gtest/gtest.h>

#include "mds/service.hpp"
#include "shell/pipeline_support.hpp"
#include "softkey/fake_clock.hpp"
#include "softkey/soft_hid_backend.hpp"
#include "startup/app_runtime.hpp"
#include "store_test_service.hpp"
#include "verify_test_pki.hpp"

namespace zo::mds::testing {
namespace {

using qvd::Json;

constexpr std::string_view kAaguid = "f8a011f3-8c0a-4d15-8006-17111f9edc7d";

std::string payload(std::uint64_t no) {
  return Json{{"no", no},
              {"nextUpdate", "2025-07-01"},
              {"entries",
               Json::array({{{"aaguid", kAaguid},
                             {"metadataStatement", {{"description", "Key Model"}}},
                             {"statusReports", Json::array({{{"status", "FIDO_CERTIFIED"}}})}}})}}
      .dump();
}

class MdsCommands : public pipeline_test::LoggedTest {
 protected:
  void SetUp() override {
    LoggedTest::SetUp();
    test_.now = kNow;
    test_.verify = [](std::string_view blob, std::chrono::system_clock::time_point now) {
      return verify_mds_blob(blob, std::chrono::floor<std::chrono::seconds>(now), test_pki().trust());
    };
    test_.download = [this] { return body_; };
    replace_process_mds_service(test_.tools());
  }

  void TearDown() override {
    replace_process_mds_service(system_mds_tools());
    LoggedTest::TearDown();
  }

  pipeline::ReplyOutcome run(const std::string& name, const Json& args = Json::object()) {
    pipeline_test::CaughtReply caught;
    handler_(name, args, caught.reply());
    return caught.outcome();
  }

  TestService test_;
  qvd::Result<std::string> body_ = qvd::fail("MDS_NETWORK: FIDO Alliance のサーバーからメタデータを取得できませんでした (offline)");
  softkey::FakeClock clock_;
  softkey::SoftHidBackend keys_{clock_};
  qvd::DeviceService service_{keys_, clock_};
  AppRuntime runtime_{service_};
  pipeline::CommandHandler handler_ =
      runtime_.command_handler(AppLink{.emit = [](std::string, const Json&) {}, .quit = [](int) {}, .uninstall = {}});
};

TEST_F(MdsCommands, StatusAndLookupsWithoutMetadataAnswerQuietly) {
  const auto status = run("get_mds_status");
  ASSERT_TRUE(status.ok) << status.error;
  EXPECT_EQ(status.value.dump(),
            R"({"available":false,"no":null,"nextUpdate":null,"fetchedAt":null,"entryCount":0,"isStale":false,)"
            R"("legalHeader":null})");
  const auto lookup = run("lookup_mds", {{"aaguid", kAaguid}});
  ASSERT_TRUE(lookup.ok) << lookup.error;
  EXPECT_TRUE(lookup.value.is_null());
  const auto raw = run("lookup_mds_raw", {{"aaguid", kAaguid}});
  ASSERT_TRUE(raw.ok) << raw.error;
  EXPECT_TRUE(raw.value.is_null());
  EXPECT_TRUE(lines().empty());
}

TEST_F(MdsCommands, UpdateLogsItsOutcomeAndTheLookupsThenFindTheModel) {
  body_ = test_pki().es256_blob(payload(100));
  const auto first = run("update_mds");
  ASSERT_TRUE(first.ok) << first.error;
  EXPECT_EQ(first.value.dump(),
            R"({"status":{"available":true,"no":100,"nextUpdate":"2025-07-01","fetchedAt":"2025-06-01T12:00:00+00:00",)"
            R"("entryCount":1,"isStale":false,"legalHeader":null},"updated":true})");
  const auto second = run("update_mds");
  ASSERT_TRUE(second.ok) << second.error;
  EXPECT_FALSE(second.value["updated"].get<bool>());

  const auto lookup = run("lookup_mds", {{"aaguid", "F8A011F38C0A4D15800617111F9EDC7D"}});
  ASSERT_TRUE(lookup.ok) << lookup.error;
  EXPECT_EQ(lookup.value["description"], "Key Model");
  EXPECT_EQ(lookup.value["certification"], "FIDO_CERTIFIED");
  const auto raw = run("lookup_mds_raw", {{"aaguid", kAaguid}});
  ASSERT_TRUE(raw.ok) << raw.error;
  EXPECT_EQ(raw.value["metadataStatement"]["description"], "Key Model");
  EXPECT_EQ(run("get_mds_status").value["entryCount"], 1);

  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "[INFO][zevrin_ostrel_lib::commands] Update metadata (MDS) succeeded (updated: true)",
                         "[INFO][zevrin_ostrel_lib::commands] Update metadata (MDS) succeeded (updated: false)"}));
}

TEST_F(MdsCommands, UpdateFailureIsTheReplyAndOneWarnLine) {
  const auto offline = run("update_mds");
  ASSERT_FALSE(offline.ok);
  EXPECT_EQ(offline.error, "MDS_NETWORK: FIDO Alliance のサーバーからメタデータを取得できませんでした (offline)");

  body_ = test_pki().es256_blob(payload(100));
  ASSERT_TRUE(run("update_mds").ok);
  body_ = test_pki().es256_blob(payload(99));
  const auto older = run("update_mds");
  ASSERT_FALSE(older.ok);
  EXPECT_EQ(lines(),
            (std::vector<std::string>{
                "[WARN][zevrin_ostrel_lib::app_log] Update metadata (MDS) failed: MDS_NETWORK: FIDO Alliance のサーバーから"
                "メタデータを取得できませんでした (offline)",
                "[INFO][zevrin_ostrel_lib::commands] Update metadata (MDS) succeeded (updated: true)",
                "[WARN][zevrin_ostrel_lib::app_log] Update metadata (MDS) failed: MDS_ROLLBACK: 保存済みのデータ (No.100) "
                "より古いデータ (No.99) が配信されたため、更新しませんでした。"}));
}

TEST_F(MdsCommands, LookupsNeedATextAaguid) {
  for (const std::string name : {"lookup_mds", "lookup_mds_raw"}) {
    const auto missing = run(name);
    ASSERT_FALSE(missing.ok);
    EXPECT_EQ(missing.error, "invalid args `aaguid` for command `" + name + "`: command " + name +
                                 " missing required key aaguid");
    const auto number = run(name, {{"aaguid", 5}});
    ASSERT_FALSE(number.ok);
    EXPECT_EQ(number.error,
              "invalid args `aaguid` for command `" + name + "`: invalid type: integer, expected a string");
  }
  EXPECT_TRUE(lines().empty());
}

}  // namespace
}  // namespace zo::mds::testing
