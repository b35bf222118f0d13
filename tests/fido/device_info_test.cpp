// getDeviceInfo: a table of getInfo shapes and the members each must give, the U2F fall-back,
// and the failures that stand.

#include <gtest/gtest.h>

#include "fido/messages.hpp"
#include "qvd/cbor/writer.hpp"
#include "service_fixture.hpp"

namespace {

using fido_test::ServiceOverSoftKeys;
using qvd::Json;
using softkey::InfoShape;
using softkey::KeyConfig;

constexpr const char* kPath = "/dev/hidraw3";

using Options = std::vector<std::pair<std::string, bool>>;

KeyConfig with_info(KeyConfig config, const std::function<void(InfoShape&)>& change) {
  change(std::get<InfoShape>(config.info));
  return config;
}

// A getInfo given as raw CBOR, for shapes the typed form cannot express.
KeyConfig with_raw_info(KeyConfig config, qvd::cbor::Map members) {
  config.info = softkey::RawInfo{qvd::cbor::encode(qvd::cbor::Value::map(std::move(members)))};
  return config;
}

struct InfoCase {
  std::string name;
  KeyConfig config;
  Json expected;  // these members with these values
};

std::vector<InfoCase> info_cases() {
  using qvd::cbor::Value;
  std::vector<InfoCase> cases;
  cases.push_back({"ctap20_with_credential_management_preview",
                   with_info(KeyConfig::ctap20(),
                             [](InfoShape& info) {
                               info.versions = {"U2F_V2", "FIDO_2_0"};
                               info.options = Options{{"rk", true}, {"up", true}, {"plat", false},
                                                      {"clientPin", false}, {"credentialMgmtPreview", true}};
                               info.min_pin_length.reset();
                             }),
                   {{"protocol", "ctap2"},
                    {"supportsCtap2", true},
                    {"supportsU2f", true},
                    {"hasPin", false},
                    {"supportsCredMgmt", true},
                    {"supportsResidentKey", true},
                    {"supportsAuthnrCfg", false},
                    {"minPinLength", nullptr},
                    {"forcePinChange", nullptr},
                    {"alwaysUv", nullptr},
                    {"u2fVersion", nullptr},
                    {"ctaphidProtocolVersion", nullptr},
                    {"deviceVersion", nullptr},
                    {"capabilityFlags", nullptr}}});
  cases.push_back({"ctap21_without_authnr_cfg_and_min_pin_length_0",
                   with_info(KeyConfig::ctap21(),
                             [](InfoShape& info) {
                               info.versions = {"FIDO_2_0", "FIDO_2_1"};
                               info.options = Options{{"rk", true}, {"clientPin", false}};
                               info.min_pin_length = 0;
                               info.force_pin_change.reset();
                             }),
                   {{"supportsAuthnrCfg", true},
                    {"minPinLength", 4},
                    {"forcePinChange", false},
                    {"supportsSetMinPinLength", false},
                    {"supportsU2f", false}}});
  cases.push_back({"ctap21_reports_min_pin_length_and_pending_change",
                   with_info(KeyConfig::ctap21(),
                             [](InfoShape& info) {
                               info.options = Options{{"clientPin", true}, {"alwaysUv", true}};
                               info.min_pin_length = 6;
                               info.force_pin_change = true;
                             }),
                   {{"minPinLength", 6},
                    {"forcePinChange", true},
                    {"alwaysUv", true},
                    {"hasPin", true},
                    {"supportsSetMinPinLength", true}}});
  cases.push_back({"ctap20_with_min_pin_length_only",
                   with_info(KeyConfig::ctap20(), [](InfoShape& info) { info.min_pin_length = 6; }),
                   {{"minPinLength", 6}, {"forcePinChange", nullptr}, {"supportsSetMinPinLength", false}}});
  cases.push_back({"ctap20_with_authnr_cfg_option",
                   with_info(KeyConfig::ctap20(),
                             [](InfoShape& info) {
                               info.options = Options{{"authnrCfg", true}, {"setMinPINLength", true}};
                             }),
                   {{"supportsAuthnrCfg", true},
                    {"minPinLength", 4},
                    {"forcePinChange", false},
                    {"supportsSetMinPinLength", true}}});
  cases.push_back({"uv_without_bio_options",
                   with_info(KeyConfig::ctap20(), [](InfoShape& info) { info.options = Options{{"uv", true}}; }),
                   {{"supportsBio", true}, {"supportsUserVerification", true}}});
  cases.push_back({"bio_enroll_false",
                   with_info(KeyConfig::ctap20(), [](InfoShape& info) { info.options = Options{{"bioEnroll", false}}; }),
                   {{"supportsBio", true}, {"supportsUserVerification", false}}});
  cases.push_back({"no_options",
                   with_info(KeyConfig::ctap20(), [](InfoShape& info) { info.options.reset(); }),
                   {{"supportsBio", false},
                    {"supportsCredMgmt", false},
                    {"supportsResidentKey", false},
                    {"supportsUserPresence", true},
                    {"supportsUserVerification", false},
                    {"hasPin", false},
                    {"alwaysUv", nullptr}}});
  cases.push_back({"up_false", with_info(KeyConfig::ctap20(), [](InfoShape& info) { info.options = Options{{"up", false}}; }),
                   {{"supportsUserPresence", false}}});
  cases.push_back({"later_credential_management_option_wins",
                   with_info(KeyConfig::ctap20(),
                             [](InfoShape& info) {
                               info.options = Options{{"credMgmt", false}, {"credentialMgmtPreview", true}};
                             }),
                   {{"supportsCredMgmt", true}}});
  cases.push_back({"later_credential_management_option_wins_either_way",
                   with_info(KeyConfig::ctap20(),
                             [](InfoShape& info) {
                               info.options = Options{{"credentialMgmtPreview", true}, {"credMgmt", false}};
                             }),
                   {{"supportsCredMgmt", false}}});
  // As a real key sends it: the option twice, the later entry true (the typed shape would let the
  // model report its own PIN state instead).
  cases.push_back({"repeated_client_pin_later_wins",
                   with_raw_info(KeyConfig::ctap20(),
                                 {{Value::integer(1), Value::array({Value::text("FIDO_2_0")})},
                                  {Value::integer(3), Value::bytes(qvd::cbor::Bytes(16, 0x11))},
                                  {Value::integer(4), Value::map({{Value::text("clientPin"), Value::boolean(false)},
                                                                  {Value::text("clientPin"), Value::boolean(true)}})}}),
                   {{"hasPin", true}}});
  cases.push_back({"max_msg_size_zero",
                   with_info(KeyConfig::ctap20(), [](InfoShape& info) { info.max_msg_size = 0; }),
                   {{"maxMsgSize", nullptr}}});
  cases.push_back({"max_msg_size_and_extensions",
                   with_info(KeyConfig::ctap20(),
                             [](InfoShape& info) {
                               info.max_msg_size = 2048;
                               info.extensions = std::vector<std::string>{"credBlob", "hmac-secret"};
                             }),
                   {{"maxMsgSize", 2048}, {"extensions", {"credBlob", "hmac-secret"}}}});
  cases.push_back({"aaguid_of_16_bytes",
                   with_info(KeyConfig::ctap20(),
                             [](InfoShape& info) {
                               info.aaguid = {0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0xA7, 0xB8,
                                              0xC9, 0xDA, 0xEB, 0xFC, 0xAD, 0xBE, 0xCF, 0xD0};
                             }),
                   {{"aaguid", "a1b2c3d4-e5f6-a7b8-c9da-ebfcadbecfd0"}}});
  cases.push_back({"aaguid_of_4_bytes",
                   with_raw_info(KeyConfig::ctap20(),
                                 {{Value::integer(1), Value::array({Value::text("FIDO_2_0")})},
                                  {Value::integer(3), Value::bytes({0x0A, 0x1B, 0x2C, 0xFF})}}),
                   {{"aaguid", "0a1b2cff"}, {"versions", {"FIDO_2_0"}}, {"extensions", Json::array()}}});
  return cases;
}

class DeviceInfoShapes : public ::testing::TestWithParam<InfoCase> {};

TEST_P(DeviceInfoShapes, GiveTheirMembers) {
  ServiceOverSoftKeys env;
  env.plug(kPath, GetParam().config);
  auto answer = env.run(qvd::GetDeviceInfo{});
  ASSERT_TRUE(answer.ok()) << answer.error();
  for (const auto& [member, value] : GetParam().expected.items()) {
    ASSERT_TRUE(answer->contains(member)) << member;
    EXPECT_EQ((*answer)[member], value) << member;
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, DeviceInfoShapes, ::testing::ValuesIn(info_cases()),
                         [](const auto& info) { return info.param.name; });

TEST(DeviceInfo, HasItsMembersInOrder) {
  ServiceOverSoftKeys env;
  env.plug(kPath, fido_test::named("Soft Key", KeyConfig::ctap21()));
  auto answer = env.run(qvd::GetDeviceInfo{});
  ASSERT_TRUE(answer.ok()) << answer.error();
  std::vector<std::string> members;
  for (const auto& [member, value] : answer->items()) members.push_back(member);
  const std::vector<std::string> expected = {
      "connected", "productName", "vid", "pid", "protocol", "supportsCtap2", "supportsU2f", "u2fVersion",
      "ctaphidProtocolVersion", "deviceVersion", "capabilityFlags", "versions", "aaguid", "hasPin", "pinRetries",
      "uvRetries", "supportsBio", "supportsCredMgmt", "supportsResidentKey", "supportsUserPresence",
      "supportsUserVerification", "maxMsgSize", "extensions", "minPinLength", "forcePinChange", "alwaysUv",
      "supportsAuthnrCfg", "supportsSetMinPinLength"};
  EXPECT_EQ(members, expected);
  EXPECT_EQ((*answer)["connected"], true);
  EXPECT_EQ((*answer)["productName"], "Soft Key");
  EXPECT_EQ((*answer)["vid"], 0x1209);
  EXPECT_EQ((*answer)["pid"], 0x0022);
  EXPECT_EQ((*answer)["versions"], Json({"FIDO_2_0", "FIDO_2_1"}));
}

TEST(DeviceInfo, ReadsTheRetryCountersOfAKeyWithAPin) {
  ServiceOverSoftKeys env;
  KeyConfig config = KeyConfig::ctap21().with_pin("4321");
  config.pin_retries = 5;
  env.plug(kPath, config);
  auto answer = env.run(qvd::GetDeviceInfo{});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ((*answer)["hasPin"], true);
  EXPECT_EQ((*answer)["pinRetries"], 5);
  // The key has no built-in user verification: its UV counter cannot be read.
  EXPECT_EQ((*answer)["uvRetries"], nullptr);
}

TEST(DeviceInfo, ReadsGetInfoAgainAfterOpening) {
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, KeyConfig::ctap21());
  ASSERT_TRUE(env.run(qvd::GetDeviceInfo{}).ok());
  int get_infos = 0;
  for (const auto& request : key.ctap_log()) get_infos += request.command == 0x04;
  EXPECT_EQ(get_infos, 2);
}

TEST(DeviceInfo, MakesTheProductStringValidText) {
  ServiceOverSoftKeys env;
  env.plug(kPath, fido_test::named("Key \xFF\xFE", KeyConfig::ctap21()));
  auto answer = env.run(qvd::GetDeviceInfo{});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ((*answer)["productName"], "Key \xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_NO_THROW((void)answer->dump());
}

TEST(DeviceInfo, DescribesAU2fOnlyKeyFromItsChannelAndVersion) {
  ServiceOverSoftKeys env;
  env.plug(kPath, KeyConfig::u2f_only());
  auto answer = env.run(qvd::GetDeviceInfo{});
  ASSERT_TRUE(answer.ok()) << answer.error();
  const Json expected = {
      {"connected", true},
      {"productName", "Soft Key U2F"},
      {"vid", 0x1209},
      {"pid", 0x0010},
      {"protocol", "u2f"},
      {"supportsCtap2", false},
      {"supportsU2f", true},
      {"u2fVersion", "U2F_V2"},
      {"ctaphidProtocolVersion", 2},
      {"deviceVersion", "0.4.1"},
      {"capabilityFlags", 0x01},
      {"versions", {"U2F_V2"}},
      {"aaguid", ""},
      {"hasPin", false},
      {"pinRetries", nullptr},
      {"uvRetries", nullptr},
      {"supportsBio", false},
      {"supportsCredMgmt", false},
      {"supportsResidentKey", false},
      {"supportsUserPresence", true},
      {"supportsUserVerification", false},
      {"maxMsgSize", nullptr},
      {"extensions", Json::array()},
      {"minPinLength", nullptr},
      {"forcePinChange", nullptr},
      {"alwaysUv", nullptr},
      {"supportsAuthnrCfg", false},
      {"supportsSetMinPinLength", false},
  };
  EXPECT_EQ(*answer, expected);
}

TEST(DeviceInfo, AU2fKeyWhoseVersionFailsHasNoVersion) {
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, KeyConfig::u2f_only());
  key.answer_u2f(0x03, 0x6D00);
  auto answer = env.run(qvd::GetDeviceInfo{});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ((*answer)["protocol"], "u2f");
  EXPECT_EQ((*answer)["u2fVersion"], nullptr);
  EXPECT_EQ((*answer)["supportsU2f"], false);
  EXPECT_EQ((*answer)["versions"], Json::array());
}

// A key whose getInfo fails, with the channel capabilities given.
KeyConfig broken_get_info(std::uint8_t capabilities) {
  KeyConfig config = KeyConfig::ctap21();
  config.capabilities = capabilities;
  return config;
}

TEST(DeviceInfo, AKeyThatSpeaksCtap2KeepsItsGetInfoFailure) {
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, broken_get_info(softkey::kCapWink | softkey::kCapCbor));
  key.ctap().set(0x04, [](std::span<const std::uint8_t>) { return std::vector<std::uint8_t>{0x2B}; });
  auto answer = env.run(qvd::GetDeviceInfo{});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "キー情報 (getInfo) の取得に失敗しました: 0x2B CTAP2_ERR_UNSUPPORTED_OPTION");
}

TEST(DeviceInfo, AKeyWithoutU2fMessagesKeepsTheCtap2Failure) {
  ServiceOverSoftKeys env;
  env.plug(kPath, broken_get_info(softkey::kCapWink | softkey::kCapNmsg));
  auto answer = env.run(qvd::GetDeviceInfo{});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error().rfind("キー情報 (getInfo) の取得に失敗しました: ", 0), 0u) << answer.error();
}

TEST(DeviceInfo, WithoutAKeySaysSo) {
  ServiceOverSoftKeys env;
  auto answer = env.run(qvd::GetDeviceInfo{});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), qvd::fido::kNoKeyConnected);
}

}  // namespace
