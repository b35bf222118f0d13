// U2F register and authenticate as the key answers them over CTAPHID_MSG: key handles bound to
// the application parameter, touches on the key's clock, signatures a verifier accepts.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "softkey/ctap_host.hpp"
#include "softkey/fake_clock.hpp"
#include "softkey/key_crypto.hpp"
#include "softkey/signature_check.hpp"
#include "softkey/soft_key.hpp"
#include "softkey/u2f_messages.hpp"

namespace softkey {
namespace {

using host::CtapHost;

Bytes filled(std::size_t size, std::uint8_t value) { return Bytes(size, value); }

const Bytes kChallenge = filled(32, 0xC1);
const Bytes kApplication = filled(32, 0xA1);
const Bytes kOtherApplication = filled(32, 0xA2);

// Extended encoding: CLA INS P1 P2, then 00 Lc Lc data and Le 00 00, or without data 00 and Le 00 00.
Bytes extended_apdu(std::uint8_t ins, std::uint8_t p1, const Bytes& data) {
  Bytes apdu{0x00, ins, p1, 0x00, 0x00};
  if (!data.empty()) {
    apdu.insert(apdu.end(), {static_cast<std::uint8_t>(data.size() >> 8), static_cast<std::uint8_t>(data.size())});
    apdu.insert(apdu.end(), data.begin(), data.end());
  }
  apdu.insert(apdu.end(), {0x00, 0x00});
  return apdu;
}

// Short encoding: CLA INS P1 P2 Lc data Le.
Bytes short_apdu(std::uint8_t ins, std::uint8_t p1, const Bytes& data) {
  Bytes apdu{0x00, ins, p1, 0x00, static_cast<std::uint8_t>(data.size())};
  apdu.insert(apdu.end(), data.begin(), data.end());
  apdu.push_back(0x00);
  return apdu;
}

Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const auto& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

Bytes register_data(const Bytes& application = kApplication) { return concat({kChallenge, application}); }

Bytes authenticate_data(const Bytes& handle, const Bytes& application = kApplication) {
  return concat({kChallenge, application, {static_cast<std::uint8_t>(handle.size())}, handle});
}

std::uint16_t status_word(const Bytes& response) {
  if (response.size() < 2) return 0;
  return static_cast<std::uint16_t>((response[response.size() - 2] << 8) | response.back());
}

Bytes data_of(const Bytes& response) { return Bytes(response.begin(), response.end() - 2); }

struct Registration {
  Bytes public_key;
  Bytes handle;
  Bytes certificate;
  Bytes signature;
};

// Splits the registration response data as a relying party does.
std::optional<Registration> read_registration(const Bytes& data) {
  if (data.size() < 67 || data[0] != 0x05) return std::nullopt;
  const std::size_t handle_size = data[66];
  if (data.size() < 67 + handle_size) return std::nullopt;
  Registration registration;
  registration.public_key.assign(data.begin() + 1, data.begin() + 66);
  registration.handle.assign(data.begin() + 67, data.begin() + 67 + static_cast<std::ptrdiff_t>(handle_size));
  const std::span<const std::uint8_t> rest(data.data() + 67 + handle_size, data.size() - 67 - handle_size);
  const std::size_t certificate_size = host::certificate_size(rest);
  if (certificate_size == 0) return std::nullopt;
  registration.certificate.assign(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(certificate_size));
  registration.signature.assign(rest.begin() + static_cast<std::ptrdiff_t>(certificate_size), rest.end());
  return registration;
}

class U2f : public ::testing::Test {
 protected:
  Registration registered(const Bytes& application = kApplication) {
    key.touch();
    const Bytes response = host.apdu(extended_apdu(kU2fRegister, 0x03, register_data(application)));
    EXPECT_EQ(status_word(response), kSwNoError);
    return read_registration(data_of(response)).value_or(Registration{});
  }

  FakeClock clock;
  SoftKey key{KeyConfig::u2f_only(), clock};
  CtapHost host{key};
};

TEST_F(U2f, VersionInBothEncodings) {
  for (const Bytes& apdu :
       {extended_apdu(kU2fVersion, 0, {}), Bytes{0x00, 0x03, 0x00, 0x00}, Bytes{0x00, 0x03, 0x00, 0x00, 0x00}}) {
    EXPECT_EQ(host.apdu(apdu), (Bytes{'U', '2', 'F', '_', 'V', '2', 0x90, 0x00}));
  }
}

TEST_F(U2f, RegisterWaitsForATouch) {
  const Bytes request = extended_apdu(kU2fRegister, 0x03, register_data());
  EXPECT_EQ(host.apdu(request), (Bytes{0x69, 0x85}));
  key.touch();
  const Bytes response = host.apdu(request);
  ASSERT_EQ(status_word(response), kSwNoError);
  EXPECT_EQ(host.apdu(request), (Bytes{0x69, 0x85})) << "one touch serves one registration";
}

TEST_F(U2f, RegistrationIsSignedByTheAttestationCertificate) {
  const Registration registration = registered();
  ASSERT_EQ(registration.public_key.size(), 65u);
  EXPECT_EQ(registration.public_key[0], 0x04);
  const Bytes signed_data = concat({{0x00}, kApplication, kChallenge, registration.handle, registration.public_key});
  EXPECT_TRUE(host::verify_with_certificate(registration.certificate, signed_data, registration.signature));
}

TEST_F(U2f, EveryRegistrationMakesAnotherKeyPair) {
  const Registration first = registered();
  const Registration second = registered();
  EXPECT_NE(first.public_key, second.public_key);
  EXPECT_NE(first.handle, second.handle);
  EXPECT_EQ(first.certificate, second.certificate);
}

TEST_F(U2f, AuthenticationIsSignedByTheRegisteredKey) {
  const Registration registration = registered();
  key.touch();
  const Bytes response =
      host.apdu(extended_apdu(kU2fAuthenticate, kU2fEnforceUserPresence, authenticate_data(registration.handle)));
  ASSERT_EQ(status_word(response), kSwNoError);
  const Bytes data = data_of(response);
  ASSERT_GT(data.size(), 5u);
  EXPECT_EQ(data[0], 0x01) << "user presence";
  EXPECT_EQ(Bytes(data.begin() + 1, data.begin() + 5), (Bytes{0, 0, 0, 1})) << "counter";
  const Bytes signed_data = concat({kApplication, Bytes(data.begin(), data.begin() + 5), kChallenge});
  EXPECT_TRUE(host::verify_with_point(registration.public_key, signed_data, Bytes(data.begin() + 5, data.end())));
}

struct AuthenticateCase {
  const char* name;
  std::uint8_t p1;
  bool touched;
  bool same_application;
  std::uint16_t expected;
  bool touch_taken;
};

class Authenticate : public U2f, public ::testing::WithParamInterface<AuthenticateCase> {};

TEST_P(Authenticate, AnswersByHandleApplicationAndTouch) {
  const auto& test = GetParam();
  const Registration registration = registered();
  if (test.touched) key.touch();
  const Bytes application = test.same_application ? kApplication : kOtherApplication;
  const Bytes response =
      host.apdu(extended_apdu(kU2fAuthenticate, test.p1, authenticate_data(registration.handle, application)));
  EXPECT_EQ(status_word(response), test.expected);
  // A touch left over would serve the next registration.
  const Bytes next = host.apdu(extended_apdu(kU2fRegister, 0x03, register_data()));
  EXPECT_EQ(status_word(next) == kSwNoError, test.touched && !test.touch_taken);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Authenticate,
    ::testing::Values(
        AuthenticateCase{"CheckOnlyKnownHandle", kU2fCheckOnly, true, true, kSwConditionsNotSatisfied, false},
        AuthenticateCase{"CheckOnlyOtherApplication", kU2fCheckOnly, true, false, kSwWrongData, false},
        AuthenticateCase{"EnforceWithoutTouch", kU2fEnforceUserPresence, false, true, kSwConditionsNotSatisfied, false},
        AuthenticateCase{"EnforceWithTouch", kU2fEnforceUserPresence, true, true, kSwNoError, true},
        AuthenticateCase{"EnforceOtherApplication", kU2fEnforceUserPresence, true, false, kSwWrongData, false},
        AuthenticateCase{"DontEnforceWithoutTouch", kU2fDontEnforceUserPresence, false, true, kSwNoError, false},
        AuthenticateCase{"DontEnforceLeavesTheTouch", kU2fDontEnforceUserPresence, true, true, kSwNoError, false},
        AuthenticateCase{"DontEnforceOtherApplication", kU2fDontEnforceUserPresence, true, false, kSwWrongData, false},
        AuthenticateCase{"UnknownP1", 0x05, true, true, kSwIncorrectP1P2, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(U2f, HandlesOfOtherKeysAndAlteredHandlesAreNotKnown) {
  SoftKey other_key(KeyConfig::u2f_only(), clock);
  CtapHost other_host(other_key);
  other_key.touch();
  const auto foreign = read_registration(data_of(other_host.apdu(extended_apdu(kU2fRegister, 0x03, register_data()))));
  ASSERT_TRUE(foreign.has_value());
  Bytes altered = registered().handle;
  altered[40] ^= 0x01;
  for (const Bytes& handle : {foreign->handle, altered, Bytes(altered.begin(), altered.end() - 1), Bytes{}}) {
    EXPECT_EQ(host.apdu(extended_apdu(kU2fAuthenticate, kU2fCheckOnly, authenticate_data(handle))),
              (Bytes{0x6A, 0x80}));
  }
}

TEST_F(U2f, EverySignatureMovesTheCounterOn) {
  const Registration registration = registered();
  const Bytes request =
      extended_apdu(kU2fAuthenticate, kU2fDontEnforceUserPresence, authenticate_data(registration.handle));
  for (std::uint8_t expected = 1; expected <= 3; ++expected) {
    const Bytes data = data_of(host.apdu(request));
    ASSERT_GT(data.size(), 5u);
    EXPECT_EQ(data[4], expected);
  }
  EXPECT_EQ(key.stored().u2f_counter, 3u);
}

TEST_F(U2f, ScriptedTouchesArriveOnTheKeysClock) {
  const Bytes request = extended_apdu(kU2fRegister, 0x03, register_data());
  key.touch_after(std::chrono::seconds(1));
  key.touches_at({clock.now() + std::chrono::seconds(3)});
  std::vector<std::chrono::milliseconds> accepted_at;
  for (int poll = 0; poll < 20; ++poll) {
    if (status_word(host.apdu(request)) == kSwNoError) accepted_at.push_back(clock.elapsed());
    clock.advance(std::chrono::milliseconds(200));
  }
  EXPECT_EQ(accepted_at,
            (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(1000), std::chrono::milliseconds(3000)}));
}

TEST_F(U2f, HandlesAndCounterOutlivePowerCyclesAndTouchesDoNot) {
  const Registration registration = registered();
  const Bytes sign =
      extended_apdu(kU2fAuthenticate, kU2fDontEnforceUserPresence, authenticate_data(registration.handle));
  EXPECT_EQ(status_word(host.apdu(sign)), kSwNoError);
  key.touch();
  key.touch_after(std::chrono::seconds(2));
  clock.advance(std::chrono::seconds(1));
  key.power_cycle();
  CtapHost after(key);
  const Bytes data = data_of(after.apdu(sign));
  ASSERT_GT(data.size(), 5u);
  EXPECT_EQ(data[4], 2) << "counter";
  const Bytes enforce =
      extended_apdu(kU2fAuthenticate, kU2fEnforceUserPresence, authenticate_data(registration.handle));
  EXPECT_EQ(status_word(after.apdu(enforce)), kSwConditionsNotSatisfied) << "the latched touch is gone";
  clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(status_word(after.apdu(enforce)), kSwNoError) << "a touch after power-up counts";
}

struct MalformedCase {
  const char* name;
  Bytes apdu;
  std::uint16_t expected;
};

class Malformed : public U2f, public ::testing::WithParamInterface<MalformedCase> {};

TEST_P(Malformed, IsRefusedWithTheStatusOfItsFault) {
  key.touch();
  EXPECT_EQ(status_word(host.apdu(GetParam().apdu)), GetParam().expected);
}

Bytes with_lc(Bytes apdu, std::uint8_t high, std::uint8_t low) {
  apdu[5] = high;
  apdu[6] = low;
  return apdu;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Malformed,
    ::testing::Values(
        MalformedCase{"RegisterShortData", extended_apdu(kU2fRegister, 0x03, filled(63, 1)), kSwWrongLength},
        MalformedCase{"RegisterLongData", extended_apdu(kU2fRegister, 0x03, filled(65, 1)), kSwWrongLength},
        MalformedCase{"LcBeyondTheData", with_lc(extended_apdu(kU2fRegister, 0x03, register_data()), 0x00, 0x41),
                      kSwWrongLength},
        MalformedCase{"LcShortOfTheData", with_lc(extended_apdu(kU2fRegister, 0x03, register_data()), 0x00, 0x3F),
                      kSwWrongLength},
        MalformedCase{
            "HandleLengthBeyondTheData",
            extended_apdu(kU2fAuthenticate, kU2fCheckOnly, concat({kChallenge, kApplication, {0x10}, filled(15, 1)})),
            kSwWrongLength},
        MalformedCase{"AuthenticateWithoutHandleLength",
                      extended_apdu(kU2fAuthenticate, kU2fCheckOnly, concat({kChallenge, kApplication})),
                      kSwWrongLength},
        MalformedCase{"VersionWithData", extended_apdu(kU2fVersion, 0, {0x01}), kSwWrongLength},
        MalformedCase{"TooShort", Bytes{0x00, 0x01, 0x03}, kSwWrongLength},
        MalformedCase{"ExtendedLeCutShort", Bytes{0x00, 0x03, 0x00, 0x00, 0x00, 0x00}, kSwWrongLength},
        MalformedCase{"OtherInstruction", extended_apdu(0x04, 0, {}), kSwInsNotSupported},
        MalformedCase{"OtherClass", Bytes{0x80, 0x01, 0x03, 0x00, 0x00, 0x00, 0x00}, kSwClaNotSupported}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(U2f, ShortEncodingRegistersToo) {
  key.touch();
  const Bytes response = host.apdu(short_apdu(kU2fRegister, 0x03, register_data()));
  EXPECT_EQ(status_word(response), kSwNoError);
  EXPECT_TRUE(read_registration(data_of(response)).has_value());
}

TEST(U2fRegisterP1, AKeyThatKnowsOnlyP1ZeroAnswersIncorrectP1P2) {
  FakeClock clock;
  KeyConfig config = KeyConfig::u2f_only();
  config.u2f_register_needs_p1_zero = true;
  SoftKey key(config, clock);
  CtapHost host(key);
  key.touch();
  EXPECT_EQ(host.apdu(extended_apdu(kU2fRegister, 0x03, register_data())), (Bytes{0x6A, 0x86}));
  EXPECT_EQ(status_word(host.apdu(extended_apdu(kU2fRegister, 0x00, register_data()))), kSwNoError);
}

// Real keys carry serials of any length; the attestation certificate names the key by it.
TEST(U2fSerial, AKeyWithALongSerialRegistersWithASignedCertificate) {
  for (const std::size_t length : {39u, 40u, 64u, 200u}) {
    FakeClock clock;
    KeyConfig config = KeyConfig::u2f_only();
    config.serial = std::string(length, '7');
    SoftKey key(config, clock);
    CtapHost host(key);
    key.touch();
    const Bytes response = host.apdu(extended_apdu(kU2fRegister, 0x03, register_data()));
    ASSERT_EQ(status_word(response), kSwNoError) << length;
    const auto registration = read_registration(data_of(response));
    ASSERT_TRUE(registration.has_value()) << length;
    const Bytes signed_data = concat({{0x00}, kApplication, kChallenge, registration->handle, registration->public_key});
    EXPECT_TRUE(host::verify_with_certificate(registration->certificate, signed_data, registration->signature)) << length;
  }
}

TEST_F(U2f, OrderedAnswersComeFirstThenTheKeyAnswersAgain) {
  key.answer_u2f(kU2fRegister, kSwIncorrectP1P2, 2);
  key.touch();
  const Bytes request = extended_apdu(kU2fRegister, 0x03, register_data());
  EXPECT_EQ(host.apdu(request), (Bytes{0x6A, 0x86}));
  EXPECT_EQ(host.apdu(extended_apdu(kU2fVersion, 0, {})).size(), 8u) << "other instructions are not affected";
  EXPECT_EQ(host.apdu(request), (Bytes{0x6A, 0x86}));
  EXPECT_EQ(status_word(host.apdu(request)), kSwNoError);
}

TEST(U2fPresets, TakeU2fMessagesExactlyWhenTheyListU2f) {
  for (const KeyConfig& config : {KeyConfig::ctap20(), KeyConfig::ctap21_pre(), KeyConfig::ctap21()}) {
    FakeClock clock;
    SoftKey key(config, clock);
    CtapHost host(key);
    const auto& versions = config.info_shape()->versions;
    const bool lists_u2f = std::find(versions.begin(), versions.end(), "U2F_V2") != versions.end();
    EXPECT_EQ(host.apdu(extended_apdu(kU2fVersion, 0, {})).size() == 8, lists_u2f) << config.product;
    EXPECT_EQ(config.has_capability(kCapNmsg), !lists_u2f) << config.product;
  }
}

TEST(U2fAlwaysUv, SwitchesU2fOffAndLeavesItOutOfTheVersions) {
  FakeClock clock;
  KeyConfig config = KeyConfig::ctap20();
  auto& info = std::get<InfoShape>(config.info);
  info.versions.push_back("FIDO_2_1");
  info.options->emplace_back("alwaysUv", true);
  SoftKey key(config, clock);
  CtapHost host(key);
  key.touch();
  EXPECT_EQ(host.apdu(extended_apdu(kU2fRegister, 0x03, register_data())), (Bytes{0x6D, 0x00}));
  const auto versions = host.send(kCtapGetInfo, Bytes{}).member(1);
  ASSERT_NE(versions.as_array(), nullptr);
  EXPECT_EQ(versions.as_array()->size(), 2u);
  EXPECT_EQ(*versions.as_array()->front().as_text(), "FIDO_2_0");
}

}  // namespace
}  // namespace softkey
