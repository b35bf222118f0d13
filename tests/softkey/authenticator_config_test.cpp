// authenticatorConfig as the key answers it: alwaysUv and the minimum PIN length, authenticated
// by a token with the configuration permission, or unauthenticated on a key nobody protects.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "softkey/ctap_host.hpp"
#include "softkey/fake_clock.hpp"
#include "softkey/pin_host.hpp"
#include "softkey/soft_key.hpp"

namespace softkey {
namespace {

using host::CtapHost;
using host::info_member;
using host::info_option;
using host::int_map;
using host::PlatformPin;
using qvd::cbor::Value;

constexpr std::uint8_t kToggleAlwaysUv = 0x02;
constexpr std::uint8_t kSetMinPinLength = 0x03;

// An authenticatorConfig request authenticated with `token` under the platform's protocol;
// `parameters` are the subCommandParams bytes exactly as sent (empty: none).
Bytes config_request(const PlatformPin& pin, const Bytes& token, std::uint8_t subcommand,
                     const Bytes& parameters = {}) {
  Bytes message(32, 0xFF);
  message.push_back(kCtapAuthenticatorConfig);
  message.push_back(subcommand);
  message.insert(message.end(), parameters.begin(), parameters.end());
  const Bytes mac = pin.authenticate(token, message);
  // {1: subcommand, [2: parameters,] 3: protocol, 4: mac}, written by hand to keep the bytes.
  Bytes request{static_cast<std::uint8_t>(parameters.empty() ? 0xA3 : 0xA4), 0x01, subcommand};
  if (!parameters.empty()) {
    request.push_back(0x02);
    request.insert(request.end(), parameters.begin(), parameters.end());
  }
  request.insert(request.end(), {0x03, pin.protocol(), 0x04, 0x58, static_cast<std::uint8_t>(mac.size())});
  request.insert(request.end(), mac.begin(), mac.end());
  return request;
}

class WithPin : public ::testing::TestWithParam<std::uint8_t> {
 protected:
  FakeClock clock;
  SoftKey key{KeyConfig::ctap21().with_pin("1234"), clock};
  CtapHost host{key};
  PlatformPin pin{host, GetParam()};
};

INSTANTIATE_TEST_SUITE_P(Protocols, WithPin, ::testing::Values(1, 2),
                         [](const auto& info) { return "Protocol" + std::to_string(info.param); });

TEST_P(WithPin, ToggleAlwaysUvFlipsTheOptionEachTime) {
  const Bytes token = pin.token("1234", kPermissionAuthenticatorConfig);
  EXPECT_EQ(host.send(kCtapAuthenticatorConfig, config_request(pin, token, kToggleAlwaysUv)).status, kCtap2Ok);
  EXPECT_EQ(info_option(host, "alwaysUv"), true);
  EXPECT_EQ(info_option(host, "makeCredUvNotRqd"), false);
  EXPECT_EQ(host.send(kCtapAuthenticatorConfig, config_request(pin, token, kToggleAlwaysUv)).status, kCtap2Ok);
  EXPECT_EQ(info_option(host, "alwaysUv"), false);
  EXPECT_EQ(info_option(host, "makeCredUvNotRqd"), true);
}

TEST_P(WithPin, NeedsATokenWithTheConfigurationPermission) {
  const Bytes without = pin.token("1234", kPermissionCredentialManagement);
  EXPECT_EQ(host.send(kCtapAuthenticatorConfig, config_request(pin, without, kToggleAlwaysUv)).status,
            kCtap2ErrPinAuthInvalid);
  const Bytes token = pin.token("1234", kPermissionAuthenticatorConfig);
  EXPECT_EQ(host.send(kCtapAuthenticatorConfig, config_request(pin, without, kToggleAlwaysUv)).status,
            kCtap2ErrPinAuthInvalid)
      << "a new token ends the old one";
  EXPECT_EQ(host.send(kCtapAuthenticatorConfig, config_request(pin, Bytes(32, 7), kToggleAlwaysUv)).status,
            kCtap2ErrPinAuthInvalid);
  EXPECT_EQ(host.send(kCtapAuthenticatorConfig, int_map({{1, Value::integer(kToggleAlwaysUv)}})).status,
            kCtap2ErrPuatRequired);
  key.power_cycle();
  CtapHost after(key);
  EXPECT_EQ(after.send(kCtapAuthenticatorConfig, config_request(pin, token, kToggleAlwaysUv)).status,
            kCtap2ErrPinAuthInvalid)
      << "tokens do not outlive power";
  EXPECT_EQ(info_option(after, "alwaysUv"), false);
}

TEST_P(WithPin, TheMacCoversTheParametersAsSent) {
  const Bytes token = pin.token("1234", kPermissionAuthenticatorConfig);
  // {3: false, 1: 6}: not in canonical order, which a key must not care about.
  const Bytes as_sent{0xA2, 0x03, 0xF4, 0x01, 0x06};
  EXPECT_EQ(host.send(kCtapAuthenticatorConfig, config_request(pin, token, kSetMinPinLength, as_sent)).status,
            kCtap2Ok);
  EXPECT_EQ(info_member(host, 0x0D), Value::integer(6));
  // The MAC over the canonical form of the same map does not match the bytes that arrive.
  Bytes request = config_request(pin, token, kSetMinPinLength, {0xA2, 0x01, 0x07, 0x03, 0xF4});
  std::swap(request[5], request[7]);
  std::swap(request[6], request[8]);
  EXPECT_EQ(host.send(kCtapAuthenticatorConfig, request).status, kCtap2ErrPinAuthInvalid);
}

TEST_P(WithPin, ALongerMinimumThanThePinForcesAChange) {
  const Bytes token = pin.token("1234", kPermissionAuthenticatorConfig);
  EXPECT_EQ(
      host.send(kCtapAuthenticatorConfig, config_request(pin, token, kSetMinPinLength, {0xA1, 0x01, 0x05})).status,
      kCtap2Ok);
  EXPECT_EQ(info_member(host, 0x0C), Value::boolean(true));
  EXPECT_EQ(pin.pin_token("1234").status, kCtap2ErrPinPolicyViolation);
  EXPECT_EQ(pin.change_pin("1234", "5678").status, kCtap2ErrPinPolicyViolation) << "still too short";
  EXPECT_EQ(pin.change_pin("1234", "56789").status, kCtap2Ok);
  EXPECT_EQ(info_member(host, 0x0C), Value::boolean(false));
}

TEST_P(WithPin, ForceChangePinSetsTheFlagWithoutChangingTheMinimum) {
  const Bytes token = pin.token("1234", kPermissionAuthenticatorConfig);
  EXPECT_EQ(
      host.send(kCtapAuthenticatorConfig, config_request(pin, token, kSetMinPinLength, {0xA1, 0x03, 0xF5})).status,
      kCtap2Ok);
  EXPECT_EQ(info_member(host, 0x0C), Value::boolean(true));
  EXPECT_EQ(info_member(host, 0x0D), Value::integer(4));
}

struct MinLengthCase {
  const char* name;
  Bytes parameters;
  std::uint8_t expected;
};

class MinLength : public ::testing::TestWithParam<MinLengthCase> {};

TEST_P(MinLength, IsCheckedBeforeItIsApplied) {
  FakeClock clock;
  SoftKey key(KeyConfig::ctap21().with_pin("123456"), clock);
  CtapHost host(key);
  PlatformPin pin(host, 2);
  const Bytes token = pin.token("123456", kPermissionAuthenticatorConfig);
  EXPECT_EQ(
      host.send(kCtapAuthenticatorConfig, config_request(pin, token, kSetMinPinLength, GetParam().parameters)).status,
      GetParam().expected);
  EXPECT_EQ(key.stored().force_pin_change, false);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MinLength,
    ::testing::Values(MinLengthCase{"Six", {0xA1, 0x01, 0x06}, kCtap2Ok},
                      MinLengthCase{"NoParameters", {0xA0}, kCtap2Ok},
                      MinLengthCase{"ShorterThanNow", {0xA1, 0x01, 0x03}, kCtap2ErrPinPolicyViolation},
                      MinLengthCase{"LongerThanAnyPin", {0xA1, 0x01, 0x18, 0x40}, kCtap2ErrPinPolicyViolation},
                      MinLengthCase{
                          "RelyingPartiesBeyondTheKeysRoom", {0xA1, 0x02, 0x81, 0x61, 'a'}, kCtap2ErrKeyStoreFull},
                      MinLengthCase{"LengthAsText", {0xA1, 0x01, 0x61, '6'}, kCtap2ErrCborUnexpectedType}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Unauthenticated, SetMinPinLengthIsTakenByAKeyWithoutAPin) {
  for (const std::uint8_t length : {6, 30}) {
    FakeClock clock;
    SoftKey key(KeyConfig::ctap21(), clock);
    CtapHost host(key);
    // 0D A2 01 03 02 A1 01 <length>, with 18 before lengths of 24 and more.
    Bytes parameters{0xA2, 0x01, 0x03, 0x02, 0xA1, 0x01};
    if (length >= 24) parameters.push_back(0x18);
    parameters.push_back(length);
    EXPECT_EQ(host.send(kCtapAuthenticatorConfig, parameters).status, kCtap2Ok);
    EXPECT_EQ(key.ctap_log().back(), (CtapRequest{kCtapAuthenticatorConfig, parameters}));
    EXPECT_EQ(key.ctap_log().back().decoded(),
              int_map({{1, Value::integer(3)}, {2, int_map({{1, Value::integer(length)}})}}));
    EXPECT_EQ(info_member(host, 0x0D), Value::integer(length));
    PlatformPin pin(host, 2);
    EXPECT_EQ(pin.set_pin(std::string(length - 1, '1')).status, kCtap2ErrPinPolicyViolation);
    EXPECT_EQ(pin.set_pin(std::string(length, '1')).status, kCtap2Ok);
  }
}

struct UnauthenticatedCase {
  const char* name;
  KeyConfig config;
  std::uint8_t expected;
};

class Unauthenticated : public ::testing::TestWithParam<UnauthenticatedCase> {};

TEST_P(Unauthenticated, IsRefusedByKeysThatCanCheckTheUser) {
  FakeClock clock;
  SoftKey key(GetParam().config, clock);
  CtapHost host(key);
  EXPECT_EQ(host.send(kCtapAuthenticatorConfig, Bytes{0xA2, 0x01, 0x03, 0x02, 0xA1, 0x01, 0x06}).status,
            GetParam().expected);
}

KeyConfig always_uv_on() {
  KeyConfig config = KeyConfig::ctap21();
  for (auto& [name, value] : *std::get<InfoShape>(config.info).options) {
    if (name == "alwaysUv") value = true;
  }
  return config;
}

KeyConfig without_set_min_pin_length() {
  KeyConfig config = KeyConfig::ctap21();
  for (auto& [name, value] : *std::get<InfoShape>(config.info).options) {
    if (name == "setMinPINLength") value = false;
  }
  return config;
}

INSTANTIATE_TEST_SUITE_P(Cases, Unauthenticated,
                         ::testing::Values(UnauthenticatedCase{"WithAPin", KeyConfig::ctap21().with_pin("1234"),
                                                               kCtap2ErrPuatRequired},
                                           UnauthenticatedCase{"WithAlwaysUv", always_uv_on(), kCtap2ErrPuatRequired},
                                           UnauthenticatedCase{"WithoutTheSubcommand", without_set_min_pin_length(),
                                                               kCtap2ErrInvalidSubcommand},
                                           UnauthenticatedCase{"OfAKeyWithoutAuthenticatorConfig",
                                                               KeyConfig::ctap21_pre(), kCtap1ErrInvalidCommand}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Unauthenticated, ForceChangePinNeedsAPin) {
  FakeClock clock;
  SoftKey key(KeyConfig::ctap21(), clock);
  CtapHost host(key);
  EXPECT_EQ(
      host.send(kCtapAuthenticatorConfig, int_map({{1, Value::integer(3)}, {2, int_map({{3, Value::boolean(true)}})}}))
          .status,
      kCtap2ErrPinNotSet);
}

}  // namespace
}  // namespace softkey
