// What the key keeps across power cycles and what it loses, and the getInfo that reports it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "softkey/ctap_host.hpp"
#include "softkey/fake_clock.hpp"
#include "softkey/info_encoding.hpp"
#include "softkey/pin_host.hpp"
#include "softkey/soft_hid_backend.hpp"
#include "softkey/soft_key.hpp"

namespace softkey {
namespace {

using host::CtapHost;
using host::PlatformPin;
using qvd::cbor::Value;

TEST(KeyState, ThePinAndItsSettingsOutliveAReplugAndTheTokenDoesNot) {
  FakeClock clock;
  SoftHidBackend hid(clock);
  hid.plug("/dev/hidraw0", KeyConfig::ctap21());
  Bytes token;
  {
    CtapHost host(*hid.key("/dev/hidraw0"));
    PlatformPin pin(host, 2);
    ASSERT_EQ(pin.set_pin("1234").status, kCtap2Ok);
    token = pin.token("1234", kPermissionAuthenticatorConfig);
    ASSERT_EQ(token.size(), 32u);
  }
  SoftKey& key = hid.replug("/dev/hidraw0");
  EXPECT_TRUE(key.stored().pin.has_value());
  CtapHost host(key);
  EXPECT_EQ(host.send(kCtapGetInfo, Bytes{}).member(4).find("clientPin")->as_bool(), true);
  PlatformPin pin(host, 2);
  Bytes message(32, 0xFF);
  message.insert(message.end(), {0x0D, 0x02});
  const Value toggle = host::int_map(
      {{1, Value::integer(2)}, {3, Value::integer(2)}, {4, Value::bytes(pin.authenticate(token, message))}});
  EXPECT_EQ(host.send(kCtapAuthenticatorConfig, toggle).status, kCtap2ErrPinAuthInvalid);
}

TEST(KeyState, ACleanKeyReportsItsConfiguredGetInfo) {
  for (const auto& config : {KeyConfig::ctap20(), KeyConfig::ctap21_pre(), KeyConfig::ctap21()}) {
    FakeClock clock;
    SoftKey key(config, clock);
    CtapHost host(key);
    EXPECT_EQ(host.send(kCtapGetInfo, Bytes{}).body, encode_info(*config.info_shape())) << config.product;
  }
}

TEST(KeyState, RemainingDiscoverableCredentialsCountDown) {
  FakeClock clock;
  SoftKey key(KeyConfig::ctap21(), clock);
  CtapHost host(key);
  for (int stored = 0; stored < 3; ++stored) {
    EXPECT_EQ(host.send(kCtapGetInfo, Bytes{}).member(0x14), Value::integer(25 - stored));
    key.add_resident_credential({.rp_id = "example.com", .user_id = {static_cast<std::uint8_t>(stored)}});
  }
}

TEST(KeyState, AddedCredentialsGetAnIdAndAKey) {
  FakeClock clock;
  SoftKey key(KeyConfig::ctap21(), clock);
  const ResidentCredential made = key.add_resident_credential({.rp_id = "example.com", .user_id = {1}});
  EXPECT_FALSE(made.credential_id.empty());
  ASSERT_TRUE(made.public_key.has_value());
  EXPECT_EQ(made.public_key->find(3)->as_int(), -7);
  const ResidentCredential given =
      key.add_resident_credential({.rp_id = "example.com", .user_id = {2}, .credential_id = {0x0A, 0xFF}});
  EXPECT_EQ(given.credential_id, (Bytes{0x0A, 0xFF}));
  EXPECT_EQ(key.stored().credentials.size(), 2u);
}

struct PresetCase {
  const char* name;
  KeyConfig config;
  std::string pin;
};

class PinPreset : public ::testing::TestWithParam<PresetCase> {};

TEST_P(PinPreset, GivesAKeyThatTakesThePin) {
  FakeClock clock;
  SoftKey key(GetParam().config, clock);
  CtapHost host(key);
  EXPECT_EQ(host.send(kCtapGetInfo, Bytes{}).member(4).find("clientPin")->as_bool(), true);
  PlatformPin pin(host, 1);
  EXPECT_EQ(pin.token(GetParam().pin).size(), 32u);
}

KeyConfig client_pin_listed_true() {
  KeyConfig config = KeyConfig::ctap20();
  for (auto& [name, value] : *std::get<InfoShape>(config.info).options) {
    if (name == "clientPin") value = true;
  }
  return config;
}

INSTANTIATE_TEST_SUITE_P(Cases, PinPreset,
                         ::testing::Values(PresetCase{"WithPin", KeyConfig::ctap21().with_pin("2468"), "2468"},
                                           PresetCase{"WithPinOnAKeyThatDidNotListClientPin",
                                                      [] {
                                                        KeyConfig config = KeyConfig::ctap20();
                                                        std::get<InfoShape>(config.info).options->pop_back();
                                                        return config.with_pin("1357");
                                                      }(),
                                                      "1357"},
                                           PresetCase{"ClientPinListedTrue", client_pin_listed_true(),
                                                      std::string(kDefaultPin)}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeyState, SettingsFromGetInfoAreTheKeysStartingState) {
  FakeClock clock;
  KeyConfig config = KeyConfig::ctap21().with_pin("12345678");
  auto& info = std::get<InfoShape>(config.info);
  info.min_pin_length = 8;
  info.force_pin_change = true;
  config.pin_retries = 3;
  SoftKey key(config, clock);
  EXPECT_EQ(key.stored().min_pin_length, 8u);
  EXPECT_TRUE(key.stored().force_pin_change);
  EXPECT_EQ(key.stored().pin_retries, 3);
  CtapHost host(key);
  PlatformPin pin(host, 2);
  EXPECT_EQ(pin.change_pin("12345678", "1234567").status, kCtap2ErrPinPolicyViolation);
}

}  // namespace
}  // namespace softkey
