// authenticatorClientPIN as the key answers it under both PIN/UV auth protocols: setting and
// changing the PIN, its length rules, tokens and their permissions, forced PIN changes.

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
using host::CtapReply;
using host::info_option;
using host::int_map;
using host::PlatformPin;
using qvd::cbor::Value;

KeyConfig with_protocols(KeyConfig config, std::vector<std::uint64_t> protocols) {
  std::get<InfoShape>(config.info).pin_uv_auth_protocols = std::move(protocols);
  return config;
}

// One PIN/UV auth protocol on a key that lists it.
struct ProtocolCase {
  const char* name;
  std::uint8_t protocol;
  KeyConfig config;
};

class EachProtocol : public ::testing::TestWithParam<ProtocolCase> {
 protected:
  FakeClock clock;
  SoftKey key{GetParam().config, clock};
  CtapHost host{key};
  PlatformPin pin{host, GetParam().protocol};
};

INSTANTIATE_TEST_SUITE_P(Keys, EachProtocol,
                         ::testing::Values(ProtocolCase{"OneOnCtap20", 1, KeyConfig::ctap20()},
                                           ProtocolCase{"OneOnCtap21", 1, KeyConfig::ctap21()},
                                           ProtocolCase{"TwoOnCtap21", 2, KeyConfig::ctap21()},
                                           ProtocolCase{"TwoOnAKeyOfTwoOnly", 2,
                                                        with_protocols(KeyConfig::ctap21(), {2})}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(EachProtocol, SetPinShowsInGetInfoAndGivesTokens) {
  EXPECT_EQ(info_option(host, "clientPin"), false);
  EXPECT_EQ(pin.set_pin("1234").status, kCtap2Ok);
  EXPECT_EQ(info_option(host, "clientPin"), true);
  EXPECT_EQ(pin.token("1234").size(), 32u);
  EXPECT_EQ(pin.set_pin("5678").status, kCtap2ErrPinAuthInvalid) << "a PIN is already set";
}

TEST_P(EachProtocol, ChangePinReplacesThePin) {
  ASSERT_EQ(pin.set_pin("1234").status, kCtap2Ok);
  EXPECT_EQ(pin.change_pin("1234", "98765").status, kCtap2Ok);
  EXPECT_EQ(pin.pin_token("1234").status, kCtap2ErrPinInvalid);
  EXPECT_EQ(pin.token("98765").size(), 32u);
  EXPECT_EQ(key.stored().pin_retries, kMaxPinRetries) << "the right PIN gives the retry back";
}

TEST_P(EachProtocol, ChangePinWithAWrongCurrentPinCostsARetry) {
  ASSERT_EQ(pin.set_pin("1234").status, kCtap2Ok);
  EXPECT_EQ(pin.change_pin("4321", "98765").status, kCtap2ErrPinInvalid);
  EXPECT_EQ(key.stored().pin_retries, kMaxPinRetries - 1);
  EXPECT_EQ(pin.token("1234").size(), 32u);
}

TEST_P(EachProtocol, AWrongPinChangesTheKeyAgreementKey) {
  ASSERT_EQ(pin.set_pin("1234").status, kCtap2Ok);
  EXPECT_EQ(pin.pin_token("0000").status, kCtap2ErrPinInvalid);
  // The platform's shared secret belongs to the old key: even the right PIN reads as wrong.
  EXPECT_EQ(pin.pin_token_with_current_agreement("1234").status, kCtap2ErrPinInvalid);
  key.power_cycle();
  CtapHost after(key);
  PlatformPin fresh(after, GetParam().protocol);
  EXPECT_EQ(fresh.token("1234").size(), 32u);
}

TEST_P(EachProtocol, TokensEncryptedForThePlatformDecryptUnderItsSecret) {
  ASSERT_EQ(pin.set_pin("1234").status, kCtap2Ok);
  const CtapReply reply = pin.pin_token("1234");
  ASSERT_EQ(reply.status, kCtap2Ok);
  const Value encrypted = reply.member(2);
  ASSERT_NE(encrypted.as_bytes(), nullptr);
  // Protocol 2 sends a random IV before the ciphertext.
  EXPECT_EQ(encrypted.as_bytes()->size(), GetParam().protocol == 1 ? 32u : 48u);
  EXPECT_TRUE(pin.token_of(reply).has_value());
}

struct NewPinCase {
  const char* name;
  Bytes padded_pin;
  std::uint8_t expected;
};

class NewPin : public ::testing::TestWithParam<NewPinCase> {};

TEST_P(NewPin, MeetsTheKeysLengthRules) {
  for (const std::uint8_t protocol : {1, 2}) {
    FakeClock clock;
    SoftKey key(KeyConfig::ctap21(), clock);
    CtapHost host(key);
    PlatformPin pin(host, protocol);
    EXPECT_EQ(pin.set_padded_pin(GetParam().padded_pin).status, GetParam().expected) << "protocol " << int{protocol};
    EXPECT_EQ(key.stored().pin.has_value(), GetParam().expected == kCtap2Ok);
  }
}

Bytes padded_to(std::string_view pin, std::size_t size) {
  Bytes block(pin.begin(), pin.end());
  block.resize(size, 0);
  return block;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NewPin,
    ::testing::Values(
        NewPinCase{"FourDigits", PlatformPin::padded("1234"), kCtap2Ok},
        NewPinCase{"ThreeDigits", PlatformPin::padded("123"), kCtap2ErrPinPolicyViolation},
        NewPinCase{"FourCodePointsOfTwoBytes", PlatformPin::padded("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"), kCtap2Ok},
        NewPinCase{"ThreeCodePointsInSixBytes", PlatformPin::padded("\xC3\xA9\xC3\xA9\xC3\xA9"),
                   kCtap2ErrPinPolicyViolation},
        NewPinCase{"SixtyThreeBytes", PlatformPin::padded(std::string(63, '7')), kCtap2Ok},
        NewPinCase{"SixtyFourBytes", PlatformPin::padded(std::string(64, '7')), kCtap2ErrPinPolicyViolation},
        NewPinCase{"PaddedTo32", padded_to("1234", 32), kCtap1ErrInvalidParameter},
        NewPinCase{"PaddedTo80", padded_to("1234", 80), kCtap1ErrInvalidParameter}),
    [](const auto& info) { return std::string(info.param.name); });

// Requests a platform could send wrongly, each answered with its own status.
struct RefusalCase {
  const char* name;
  Value request;
  std::uint8_t expected;
};

class Refusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(Refusal, IsAnsweredWithItsStatus) {
  FakeClock clock;
  SoftKey key(KeyConfig::ctap21(), clock);
  CtapHost host(key);
  EXPECT_EQ(host.send(kCtapClientPin, GetParam().request).status, GetParam().expected);
}

Value platform_key() { return EcKey::generate().cose_key(-25); }

INSTANTIATE_TEST_SUITE_P(
    Cases, Refusal,
    ::testing::Values(
        RefusalCase{"NoSubcommand", int_map({{1, Value::integer(2)}}), kCtap2ErrMissingParameter},
        RefusalCase{"UnknownSubcommand", int_map({{1, Value::integer(2)}, {2, Value::integer(0x08)}}),
                    kCtap2ErrInvalidSubcommand},
        RefusalCase{"KeyAgreementWithoutProtocol", int_map({{2, Value::integer(2)}}), kCtap2ErrMissingParameter},
        RefusalCase{"KeyAgreementOfProtocolThree", int_map({{1, Value::integer(3)}, {2, Value::integer(2)}}),
                    kCtap1ErrInvalidParameter},
        RefusalCase{"SubcommandAsText", int_map({{1, Value::integer(2)}, {2, Value::text("2")}}),
                    kCtap2ErrCborUnexpectedType},
        RefusalCase{
            "SetPinWithoutNewPin",
            int_map(
                {{1, Value::integer(2)}, {2, Value::integer(3)}, {3, platform_key()}, {4, Value::bytes(Bytes(32, 1))}}),
            kCtap2ErrMissingParameter},
        RefusalCase{"SetPinWithAWrongMac",
                    int_map({{1, Value::integer(2)},
                             {2, Value::integer(3)},
                             {3, platform_key()},
                             {4, Value::bytes(Bytes(32, 1))},
                             {5, Value::bytes(Bytes(80, 2))}}),
                    kCtap2ErrPinAuthInvalid},
        RefusalCase{"SetPinWithAPointOffTheCurve",
                    int_map({{1, Value::integer(2)},
                             {2, Value::integer(3)},
                             {3, int_map({{1, Value::integer(2)},
                                          {3, Value::integer(-25)},
                                          {-1, Value::integer(1)},
                                          {-2, Value::bytes(Bytes(32, 1))},
                                          {-3, Value::bytes(Bytes(32, 1))}})},
                             {4, Value::bytes(Bytes(32, 1))},
                             {5, Value::bytes(Bytes(80, 2))}}),
                    kCtap1ErrInvalidParameter},
        RefusalCase{"ChangePinWithoutAPin",
                    int_map({{1, Value::integer(2)},
                             {2, Value::integer(4)},
                             {3, platform_key()},
                             {4, Value::bytes(Bytes(32, 1))},
                             {5, Value::bytes(Bytes(80, 2))},
                             {6, Value::bytes(Bytes(32, 3))}}),
                    kCtap2ErrPinNotSet},
        RefusalCase{
            "TokenWithoutAPin",
            int_map(
                {{1, Value::integer(2)}, {2, Value::integer(5)}, {3, platform_key()}, {6, Value::bytes(Bytes(32, 3))}}),
            kCtap2ErrPinNotSet},
        RefusalCase{"TokenWithoutPinHash",
                    int_map({{1, Value::integer(2)}, {2, Value::integer(5)}, {3, platform_key()}}),
                    kCtap2ErrMissingParameter}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ClientPinRequests, ThatAreNotCborMapsAreRefused) {
  FakeClock clock;
  SoftKey key(KeyConfig::ctap21(), clock);
  CtapHost host(key);
  EXPECT_EQ(host.send(kCtapClientPin, Bytes{0xA1, 0x01}).status, kCtap2ErrInvalidCbor);
  EXPECT_EQ(host.send(kCtapClientPin, Bytes{0x81, 0x01}).status, kCtap2ErrCborUnexpectedType);
}

TEST(PinRetries, ReportPowerCycleStateOnKeysOfCtap21Only) {
  FakeClock clock;
  SoftKey ctap21(KeyConfig::ctap21(), clock);
  SoftKey ctap20(KeyConfig::ctap20(), clock);
  CtapHost host21(ctap21);
  CtapHost host20(ctap20);
  const Value request = int_map({{2, Value::integer(1)}});
  EXPECT_EQ(host21.send(kCtapClientPin, request).value(),
            int_map({{3, Value::integer(8)}, {4, Value::boolean(false)}}));
  EXPECT_EQ(host20.send(kCtapClientPin, request).value(), int_map({{3, Value::integer(8)}}));
}

TEST(KeyAgreement, IsACoseKeyForEcdhThatChangesWithPower) {
  FakeClock clock;
  SoftKey key(KeyConfig::ctap21(), clock);
  CtapHost host(key);
  const Value request = int_map({{1, Value::integer(2)}, {2, Value::integer(2)}});
  const Value first = host.send(kCtapClientPin, request).member(1);
  ASSERT_NE(first.find(3), nullptr);
  EXPECT_EQ(first.find(1)->as_int(), 2);
  EXPECT_EQ(first.find(3)->as_int(), -25);
  EXPECT_EQ(first.find(-1)->as_int(), 1);
  EXPECT_EQ(host.send(kCtapClientPin, request).member(1), first) << "the same key until power goes";
  key.power_cycle();
  CtapHost after(key);
  EXPECT_NE(after.send(kCtapClientPin, request).member(1), first);
}

struct PermissionCase {
  const char* name;
  KeyConfig config;
  std::uint8_t permissions;
  std::uint8_t expected;
};

class Permissions : public ::testing::TestWithParam<PermissionCase> {};

TEST_P(Permissions, AreGrantedOnlyForWhatTheKeyHas) {
  FakeClock clock;
  SoftKey key(GetParam().config.with_pin("1234"), clock);
  CtapHost host(key);
  PlatformPin pin(host, 1);
  EXPECT_EQ(pin.pin_token("1234", GetParam().permissions).status, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Permissions,
    ::testing::Values(
        PermissionCase{"MakeCredentialAndAssertion", KeyConfig::ctap21(), 0x03, kCtap2Ok},
        PermissionCase{"CredentialManagement", KeyConfig::ctap21(), kPermissionCredentialManagement, kCtap2Ok},
        PermissionCase{"AuthenticatorConfig", KeyConfig::ctap21(), kPermissionAuthenticatorConfig, kCtap2Ok},
        PermissionCase{"None", KeyConfig::ctap21(), 0x00, kCtap1ErrInvalidParameter},
        PermissionCase{"BioEnrollmentWithoutASensor", KeyConfig::ctap21(), kPermissionBioEnrollment,
                       kCtap2ErrUnauthorizedPermission},
        PermissionCase{"LargeBlobWriteWithoutLargeBlobs", KeyConfig::ctap21(), kPermissionLargeBlobWrite,
                       kCtap2ErrUnauthorizedPermission},
        PermissionCase{"UnknownBit", KeyConfig::ctap21(), 0x80, kCtap2ErrUnauthorizedPermission},
        PermissionCase{"OnAKeyWithoutPermissionTokens", KeyConfig::ctap21_pre(), kPermissionCredentialManagement,
                       kCtap2ErrInvalidSubcommand}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PinToken, OfAKeyThatKnowsPermissionsRefusesThem) {
  FakeClock clock;
  SoftKey key(KeyConfig::ctap21().with_pin("1234"), clock);
  CtapHost host(key);
  const Value request = int_map({{1, Value::integer(2)},
                                 {2, Value::integer(5)},
                                 {3, EcKey::generate().cose_key(-25)},
                                 {6, Value::bytes(Bytes(32, 0))},
                                 {9, Value::integer(kPermissionCredentialManagement)}});
  EXPECT_EQ(host.send(kCtapClientPin, request).status, kCtap1ErrInvalidParameter);
  EXPECT_EQ(key.stored().pin_retries, kMaxPinRetries) << "refused before the PIN was tried";
}

TEST(ForcedPinChange, RefusesTokensUntilTheKeyHasAnotherPin) {
  FakeClock clock;
  KeyConfig config = KeyConfig::ctap21().with_pin("1234");
  std::get<InfoShape>(config.info).force_pin_change = true;
  SoftKey key(config, clock);
  CtapHost host(key);
  PlatformPin pin(host, 2);
  EXPECT_EQ(pin.pin_token("1234").status, kCtap2ErrPinPolicyViolation);
  EXPECT_EQ(pin.pin_token("1234", kPermissionCredentialManagement).status, kCtap2ErrPinPolicyViolation);
  EXPECT_EQ(key.stored().pin_retries, kMaxPinRetries) << "the PIN itself was right";
  EXPECT_EQ(pin.change_pin("1234", "1234").status, kCtap2ErrPinPolicyViolation);
  EXPECT_EQ(pin.change_pin("1234", "24680").status, kCtap2Ok);
  EXPECT_EQ(host.send(kCtapGetInfo, Bytes{}).member(0x0C), Value::boolean(false));
  EXPECT_EQ(pin.token("24680").size(), 32u);
}

TEST(UvToken, ComesFromBuiltInUvAndCountsItsFailures) {
  FakeClock clock;
  KeyConfig config = KeyConfig::ctap21();
  std::get<InfoShape>(config.info).options->emplace_back("uv", true);
  SoftKey key(config, clock);
  CtapHost host(key);
  PlatformPin pin(host, 2);
  EXPECT_EQ(pin.token_of(pin.uv_token(kPermissionCredentialManagement)).value_or(Bytes{}).size(), 32u);
  key.fail_next_uv(2);
  EXPECT_EQ(pin.uv_token(0x03).status, kCtap2ErrUvInvalid);
  EXPECT_EQ(host.send(kCtapClientPin, int_map({{2, Value::integer(7)}})).value(), int_map({{5, Value::integer(7)}}));
  EXPECT_EQ(pin.uv_token(0x03).status, kCtap2ErrUvInvalid);
  EXPECT_EQ(pin.uv_token(0x03).status, kCtap2Ok);
  EXPECT_EQ(key.stored().uv_retries, kMaxUvRetries);
}

TEST(UvToken, IsNotOfferedByKeysWithoutBuiltInUv) {
  FakeClock clock;
  SoftKey key(KeyConfig::ctap21(), clock);
  CtapHost host(key);
  PlatformPin pin(host, 2);
  EXPECT_EQ(pin.uv_token(0x03).status, kCtap2ErrInvalidSubcommand);
  EXPECT_EQ(host.send(kCtapClientPin, int_map({{2, Value::integer(7)}})).status, kCtap2ErrInvalidSubcommand);
}

}  // namespace
}  // namespace softkey
