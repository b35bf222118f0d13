// get_device_info through the real dispatcher and device service on software keys: the key's
// information and, as its 29th member, the metadata entry of its model, which is null whenever
// the lookup has nothing to give, never a failure.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mds/cache_file.hpp"
#include "mds/store_test_service.hpp"
#include "pipeline_support.hpp"
#include "softkey/fake_clock.hpp"
#include "softkey/soft_hid_backend.hpp"
#include "startup/app_runtime.hpp"

namespace pipeline_test {
namespace {

using qvd::Json;

// The AAGUID of the CTAP 2.1 software key, as the metadata keys it.
constexpr const char* kSoftKeyModel = "5f3b7c1e21214d0a9b610c2e514e2121";
constexpr const char* kAllZeroModel = "00000000000000000000000000000000";

// The members not set here keep the defaults of MdsCacheEntry. The expected answer below shows
// them as a null icon, an empty list of security notices and no update, so a changed default shows
// up as a failed comparison.
zo::mds::MdsCacheEntry soft_key_entry() {
  return zo::mds::MdsCacheEntry{
      .description = "Soft Key 2.1",
      .friendly_names = {{"en-US", "Soft Key"}, {"ja-JP", "ソフトキー"}},
      .authenticator_version = 3,
      .status_reports = {zo::mds::StatusReport{.status = "FIDO_CERTIFIED_L1", .effective_date = "2024-01-01"}},
  };
}

// The status of the one report above becomes the certification. Its effective date does not:
// timeOfLastStatusChange stays null although the report is dated.
const Json kSoftKeyEntryAnswer = Json::parse(
    R"({"description":"Soft Key 2.1","friendlyNames":{"en-US":"Soft Key","ja-JP":"ソフトキー"},"icon":null,)"
    R"("authenticatorVersion":3,"certification":"FIDO_CERTIFIED_L1","notCertified":false,"securityNotices":[],)"
    R"("updateAvailable":false,"timeOfLastStatusChange":null})");

// mds.json holding the software key's model, and an entry under the all-zero AAGUID.
std::string metadata_file() {
  // The next update lies in 2099, so until then the stored copy is not past its own date when the
  // test runs.
  zo::mds::MdsCache cache{.no = 1, .next_update = "2099-01-01", .fetched_at = "2024-05-02T09:30:00+00:00"};
  cache.entries.emplace(kSoftKeyModel, soft_key_entry());
  // This entry is here so that the null expected by the AllZeroAaguid case cannot come from a
  // plain miss: the file does hold something under that model, and the command must still not show
  // it.
  cache.entries.emplace(kAllZeroModel, zo::mds::MdsCacheEntry{.description = "Nobody"});
  return *zo::mds::write_mds_cache(cache);
}

softkey::KeyConfig with_zero_aaguid(softkey::KeyConfig config) {
  // The change is made on the function's own copy of the config. Its info must hold an InfoShape,
  // as the ctap21 config passed in does, since std::get refuses any other alternative.
  std::get<softkey::InfoShape>(config.info).aaguid = {};
  return config;
}

struct InfoCase {
  std::string name;
  // A factory rather than a finished config, so each test builds its own key, and a named
  // constructor and a lambda fit the same member.
  std::function<softkey::KeyConfig()> key;
  std::string stored;  // mds.json's content; none when empty
  std::string protocol;
  // Expected in the hyphenated form of the reply, and empty for the key that speaks U2F only.
  std::string aaguid;
  Json mds;
};

// The metadata service belongs to the whole process and not to the fixture, so each test puts its
// own in place and gives the system's back afterwards.
class DeviceInfoCommandTest : public LoggedTest, public ::testing::WithParamInterface<InfoCase> {
 protected:
  void SetUp() override {
    LoggedTest::SetUp();
    // An empty text means no file at all, which is a different case from a file that is there but
    // cannot be parsed.
    if (!GetParam().stored.empty()) metadata_.write_cache_file(GetParam().stored);
    zo::mds::replace_process_mds_service(metadata_.tools());
  }

  void TearDown() override {
    // Without this, later tests in the same process would keep a service made from the tools of a
    // metadata_ that is already destroyed.
    zo::mds::replace_process_mds_service(zo::mds::system_mds_tools());
    LoggedTest::TearDown();
  }

  zo::mds::testing::TestService metadata_;
  // The order of declaration matters: the backend is built on the clock and the service on both,
  // so they must be constructed in this order and destroyed in reverse.
  softkey::FakeClock clock_;
  softkey::SoftHidBackend keys_{clock_};
  qvd::DeviceService service_{keys_, clock_};
};

TEST_P(DeviceInfoCommandTest, AnswersTheKeyInformationAndItsModelsMetadataEntry) {
  const InfoCase& c = GetParam();
  keys_.plug("/dev/hidraw4", c.key());
  zo::AppRuntime runtime(service_);
  const auto handler = runtime.command_handler(
      zo::AppLink{.emit = [](std::string, const Json&) {}, .quit = [](int) {}, .uninstall = {}});
  CaughtReply caught;
  handler("get_device_info", Json::object(), caught.reply());
  const auto outcome = caught.outcome();
  ASSERT_TRUE(outcome.ok) << outcome.error;

  std::vector<std::string> members;
  for (const auto& [member, value] : outcome.value.items()) members.push_back(member);
  // Names and order are compared together, and for every case: a U2F-only key also answers with
  // all 29 members, with mds last.
  EXPECT_EQ(members, (std::vector<std::string>{
                         "connected", "productName", "vid", "pid", "protocol", "supportsCtap2", "supportsU2f",
                         "u2fVersion", "ctaphidProtocolVersion", "deviceVersion", "capabilityFlags", "versions",
                         "aaguid", "hasPin", "pinRetries", "uvRetries", "supportsBio", "supportsCredMgmt",
                         "supportsResidentKey", "supportsUserPresence", "supportsUserVerification", "maxMsgSize",
                         "extensions", "minPinLength", "forcePinChange", "alwaysUv", "supportsAuthnrCfg",
                         "supportsSetMinPinLength", "mds"}));
  EXPECT_EQ(outcome.value["protocol"], c.protocol);
  EXPECT_EQ(outcome.value["aaguid"], c.aaguid);
  EXPECT_EQ(outcome.value["mds"], c.mds);

  // The device client's two lines; the metadata lookup writes none.
  const std::vector<std::string> logged = lines();
  // An assertion that ends the test, because the lines below index the list and would read past
  // its end if it were shorter.
  ASSERT_EQ(logged.size(), 2u) << log_text();
  EXPECT_EQ(logged[0], "[INFO][zevrin_ostrel_lib::device::client] Request: getDeviceInfo");
  // Just the start is compared; what follows the opening parenthesis is left open.
  EXPECT_TRUE(logged[1].starts_with("[INFO][zevrin_ostrel_lib::device::client] Request getDeviceInfo succeeded ("))
      << logged[1];
}

// The same digits as kSoftKeyModel, grouped 8-4-4-4-12. The reply carries this form while the
// metadata file is keyed by the plain 32 digits, so the lookup has to bridge the two.
const std::string kSoftKeyAaguid = "5f3b7c1e-2121-4d0a-9b61-0c2e514e2121";

// Only the first case finds an entry. The others reach null by different ways: no file, a file cut
// off in the middle, a model the file does not list, the all-zero AAGUID, and a key that has no
// AAGUID to look up. Each of them must still be answered as a success.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeviceInfoCommandTest,
    ::testing::Values(
        InfoCase{"ModelInTheMetadata", softkey::KeyConfig::ctap21, metadata_file(), "ctap2", kSoftKeyAaguid,
                 kSoftKeyEntryAnswer},
        InfoCase{"NoMetadataStored", softkey::KeyConfig::ctap21, "", "ctap2", kSoftKeyAaguid, nullptr},
        InfoCase{"UnreadableMetadataFile", softkey::KeyConfig::ctap21, "{\"no\":", "ctap2", kSoftKeyAaguid, nullptr},
        InfoCase{"ModelNotInTheMetadata", softkey::KeyConfig::ctap20, metadata_file(), "ctap2",
                 "5f3b7c1e-2020-4d0a-9b61-0c2e514e2001", nullptr},
        InfoCase{"AllZeroAaguid", [] { return with_zero_aaguid(softkey::KeyConfig::ctap21()); }, metadata_file(),
                 "ctap2", "00000000-0000-0000-0000-000000000000", nullptr},
        InfoCase{"U2fOnlyKey", softkey::KeyConfig::u2f_only, metadata_file(), "u2f", "", nullptr}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace pipeline_test
