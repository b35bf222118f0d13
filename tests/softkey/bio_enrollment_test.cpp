// Bio enrollment on the key: which commands it answers and what getInfo says of its sensor, the
// tokens each command takes, what the sensor reports, captures that wait for a finger with
// keep-alives or time out, and the limits on names and templates.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "softkey/ctap_host.hpp"
#include "softkey/fake_clock.hpp"
#include "softkey/pin_host.hpp"
#include "softkey/soft_hid_backend.hpp"
#include "softkey/soft_key.hpp"

namespace softkey {
namespace {

using namespace std::chrono_literals;
using host::CtapHost;
using host::CtapReply;
using host::int_map;
using host::PlatformPin;
using qvd::cbor::Value;

// These numbers go into member 2 of a request and into the second byte of the authenticated
// message, so a test that changes one use must change the other with it.
constexpr std::uint8_t kEnrollBegin = 0x01;
constexpr std::uint8_t kCaptureNext = 0x02;
constexpr std::uint8_t kEnumerate = 0x04;
constexpr std::uint8_t kSetName = 0x05;
constexpr std::uint8_t kRemove = 0x06;
constexpr std::uint8_t kSensorInfo = 0x07;

// A bio-enrollment request for the fingerprint modality, authenticated with `token` over
// 0x01 || subCommand || subCommandParams under the platform's protocol.
Value bio_request(const PlatformPin& pin, const Bytes& token, std::uint8_t subcommand,
                  const std::optional<Value>& parameters = std::nullopt) {
  // Members are appended in ascending key order, 1 to 5, the order CTAP2's canonical CBOR wants
  // for integer keys; member 3 is left out altogether when the subcommand has no parameters.
  qvd::cbor::Map request{{Value::integer(1), Value::integer(1)}, {Value::integer(2), Value::integer(subcommand)}};
  // Without parameters these two bytes are the whole message: enumerating authenticates just 01
  // 04.
  Bytes message{0x01, subcommand};
  if (parameters) {
    request.emplace_back(Value::integer(3), *parameters);
    // The parameters are encoded by themselves here and once more inside the request. The key
    // checks the bytes it received, so the two encodings must agree byte for byte or the token is
    // refused.
    const Bytes encoded = qvd::cbor::encode(*parameters);
    message.insert(message.end(), encoded.begin(), encoded.end());
  }
  request.emplace_back(Value::integer(4), Value::integer(pin.protocol()));
  request.emplace_back(Value::integer(5), Value::bytes(pin.authenticate(token, message)));
  return Value::map(std::move(request));
}

// The PIN set here is the one the tests pass to pin.token, so the two must change together. By
// default the key takes both the standard and the prototype command, so a test about one of them
// needs no further setup.
KeyConfig bio_key(std::set<std::uint8_t> commands = {kCtapBioEnrollment, kCtapBioEnrollmentPreview},
                  KeyConfig config = KeyConfig::ctap21()) {
  return config.with_pin("1234").with_bio_enrollment(std::move(commands));
}

TEST(BioEnrollment, GetInfoSaysWhetherAFingerIsEnrolled) {
  FakeClock clock;
  SoftKey key(bio_key(), clock);
  CtapHost host(key);
  for (const char* option : {"bioEnroll", "userVerificationMgmtPreview", "uv"}) {
    EXPECT_EQ(host::info_option(host, option), false) << option;
  }
  // The same key is asked again after this, so the options must follow the templates it holds at
  // the moment of the question, not those it was built with.
  key.add_fingerprint({{0x01}, "Thumb"});
  for (const char* option : {"bioEnroll", "userVerificationMgmtPreview", "uv"}) {
    EXPECT_EQ(host::info_option(host, option), true) << option;
  }
}

// One key configuration and whether it should answer the standard and the prototype command. The
// name becomes part of the test's name, where gtest accepts no spaces or punctuation.
struct CommandsCase {
  const char* name;
  KeyConfig config;
  bool standard;
  bool preview;
};

class AnsweredCommands : public ::testing::TestWithParam<CommandsCase> {};

TEST_P(AnsweredCommands, AreTheConfiguredOnes) {
  FakeClock clock;
  SoftKey key(GetParam().config, clock);
  CtapHost host(key);
  // Asking for the modality needs no token, so a refusal here speaks of the command itself and not
  // of authentication.
  const Value get_modality = int_map({{6, Value::boolean(true)}});
  for (const auto& [command, answered] :
       {std::pair{kCtapBioEnrollment, GetParam().standard}, std::pair{kCtapBioEnrollmentPreview, GetParam().preview}}) {
    const CtapReply reply = host.send(command, get_modality);
    // The cast makes a failure print the command as a number; a one-byte integer would be streamed
    // as a character.
    EXPECT_EQ(reply.status, answered ? kCtap2Ok : kCtap1ErrInvalidCommand) << int(command);
    if (answered) {
      EXPECT_EQ(reply.value(), int_map({{1, Value::integer(1)}}));
    }
  }
}

// The four keys cover each combination of the two commands, so an answer given for the wrong one
// of them shows up as a failure. The first key never calls with_bio_enrollment, which is how a key
// without the feature is made.
INSTANTIATE_TEST_SUITE_P(Keys, AnsweredCommands,
                         ::testing::Values(CommandsCase{"none", KeyConfig::ctap21(), false, false},
                                           CommandsCase{"both", bio_key(), true, true},
                                           CommandsCase{"standard", bio_key({kCtapBioEnrollment}), true, false},
                                           CommandsCase{"preview",
                                                        bio_key({kCtapBioEnrollmentPreview}, KeyConfig::ctap21_pre()),
                                                        false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A token, described by its protocol and permissions, presented to one of the two commands, with
// the status that command should answer.
struct TokenCase {
  const char* name;
  std::uint8_t command;
  std::uint8_t protocol;
  std::optional<std::uint8_t> permissions;  // none: getPinToken
  std::uint8_t status;
};

class BioToken : public ::testing::TestWithParam<TokenCase> {};

TEST_P(BioToken, IsCheckedAsTheCommandWants) {
  FakeClock clock;
  SoftKey key(bio_key(), clock);
  // With nothing enrolled, enumeration would answer an error even to a good token. One template
  // makes kCtap2Ok mean that the token was accepted.
  key.add_fingerprint({{0x01}, "Thumb"});
  CtapHost host(key);
  PlatformPin pin(host, GetParam().protocol);
  const Bytes token = pin.token("1234", GetParam().permissions);
  // Stops here when no token was issued, so that a refusal further down can only come from the
  // enrollment command.
  ASSERT_EQ(token.size(), 32u);
  const CtapReply reply = host.send(GetParam().command, bio_request(pin, token, kEnumerate));
  EXPECT_EQ(reply.status, GetParam().status);
}

// The same getPinToken token is refused by the standard command and accepted by the prototype. On
// a CTAP 2.1 key that token carries only the make-credential and get-assertion permissions
// (client_pin.cpp), so bio enrollment is missing from it.
INSTANTIATE_TEST_SUITE_P(
    Tokens, BioToken,
    ::testing::Values(
        TokenCase{"StandardWithBePinProtocol1", kCtapBioEnrollment, 1, kPermissionBioEnrollment, kCtap2Ok},
        TokenCase{"StandardWithBePinProtocol2", kCtapBioEnrollment, 2, kPermissionBioEnrollment, kCtap2Ok},
        TokenCase{"StandardWithoutBe", kCtapBioEnrollment, 2, kPermissionCredentialManagement, kCtap2ErrPinAuthInvalid},
        TokenCase{"StandardWithAPinToken", kCtapBioEnrollment, 1, std::nullopt, kCtap2ErrPinAuthInvalid},
        TokenCase{"PreviewWithAPinToken", kCtapBioEnrollmentPreview, 1, std::nullopt, kCtap2Ok},
        TokenCase{"PreviewWithBe", kCtapBioEnrollmentPreview, 2, kPermissionBioEnrollment, kCtap2Ok}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BioEnrollment, AnAuthenticatedSubcommandWithoutAParamWantsAToken) {
  FakeClock clock;
  SoftKey key(bio_key(), clock);
  CtapHost host(key);
  // Members 4 and 5 are absent altogether. The key should then ask for authentication, a different
  // answer from the kCtap2ErrPinAuthInvalid that a token without the right permission gets.
  EXPECT_EQ(host.send(kCtapBioEnrollment, int_map({{1, Value::integer(1)}, {2, Value::integer(kEnumerate)}})).status,
            kCtap2ErrPuatRequired);
}

TEST(BioEnrollment, SensorInfoReportsWhatTheShapeSays) {
  FakeClock clock;
  KeyConfig config = bio_key();
  // A friendly-name limit of 0 is a value like any other: it must appear in the reply as member 8,
  // not be dropped as if it were unset.
  config.fingerprint_sensor = {.fingerprint_kind = 2, .max_capture_samples = 6, .max_template_friendly_name = 0};
  SoftKey key(config, clock);
  CtapHost host(key);
  const Value sensor_info = int_map({{1, Value::integer(1)}, {2, Value::integer(kSensorInfo)}});
  EXPECT_EQ(host.send(kCtapBioEnrollment, sensor_info).value(),
            int_map({{1, Value::integer(1)}, {2, Value::integer(2)}, {3, Value::integer(6)}, {8, Value::integer(0)}}));

  // Fields without a value must be left out of the reply, which then holds the modality alone. A
  // second key is built because the changed configuration is meant for a new key.
  config.fingerprint_sensor = {.fingerprint_kind = std::nullopt,
                               .max_capture_samples = std::nullopt,
                               .max_template_friendly_name = std::nullopt};
  SoftKey silent(config, clock);
  CtapHost silent_host(silent);
  EXPECT_EQ(silent_host.send(kCtapBioEnrollment, sensor_info).value(), int_map({{1, Value::integer(1)}}));
}

// A host that reads the key through a HID device, so that the capture's wait is seen on the clock.
class Captures : public ::testing::Test {
 protected:
  // The token is fetched through the direct host, before the HID device is opened, so that only
  // the captures themselves pass over HID. This is done in SetUp because ASSERT macros return from
  // the function, which a constructor does not allow; a fatal failure here also keeps the test
  // body from running.
  void SetUp() override {
    token = pin.token("1234", kPermissionBioEnrollment);
    ASSERT_EQ(token.size(), 32u);
    auto opened = backend.open("/dev/hidraw0");
    ASSERT_TRUE(opened.ok());
    device = std::move(*opened);
    cid = host::allocate_channel(*device);
  }

  // One message from the key, with its time counted from the moment the request had been written.
  struct Arrival {
    std::chrono::milliseconds at;
    std::uint8_t command;
    std::vector<std::uint8_t> payload;
  };

  // Writes the request and reads until the reply, keep-alives included.
  std::vector<Arrival> exchange(std::uint8_t subcommand, const Value& parameters) {
    // The command byte leads the CBOR message and the encoded parameter map follows it.
    std::vector<std::uint8_t> request{kCtapBioEnrollment};
    const Bytes encoded = qvd::cbor::encode(bio_request(pin, token, subcommand, parameters));
    request.insert(request.end(), encoded.begin(), encoded.end());
    EXPECT_TRUE(host::write_message(*device, cid, kCmdCbor, request));
    // Taken after the write, so the times in the tests measure the key's wait and not the sending.
    const auto start = clock.elapsed();
    std::vector<Arrival> arrivals;
    // Emptiness is tested first because back() on an empty vector is undefined. A keep-alive as
    // the last arrival means that the reply is still to come.
    while (arrivals.empty() || arrivals.back().command == kCmdKeepalive) {
      const auto message = host::read_message(*device, 50);
      if (message) arrivals.push_back({clock.elapsed() - start, message->command, message->payload});
      if (arrivals.size() > 500) break;
    }
    return arrivals;
  }

  // Member 3 is the capture's time limit. enrollBegin takes it alone, while later captures add the
  // template id as member 1.
  static Value timeout(std::int64_t milliseconds) { return int_map({{3, Value::integer(milliseconds)}}); }

  // Members are built in the order of declaration and destroyed in reverse: the backend needs the
  // clock, the key the backend, and the host and PIN helper the key. Keep this order when adding
  // fields.
  FakeClock clock;
  SoftHidBackend backend{clock};
  // A reference to the key that sits behind the HID path, so tests can script its sensor and look
  // at its storage while they talk to it through the device.
  SoftKey& key = backend.plug("/dev/hidraw0", bio_key());
  CtapHost host{key};
  PlatformPin pin{host, 2};
  Bytes token;
  std::unique_ptr<qvd::HidDevice> device;
  std::uint32_t cid = 0;
};

TEST_F(Captures, AFingerReadLaterIsAnsweredThenWithKeepalivesMeanwhile) {
  // Captures use up the script in order: enrollBegin takes the first sample and the next capture
  // the second.
  key.script_finger_samples({FingerSample::good(250ms), FingerSample::rejected(kSamplePoorQuality, 120ms)});
  const auto begun = exchange(kEnrollBegin, timeout(10000));
  // A wait of 250 ms holds keep-alives at 100 and 200 ms, then the reply at 250 ms, which makes
  // three arrivals.
  ASSERT_EQ(begun.size(), 3u);
  for (int index : {0, 1}) {
    EXPECT_EQ(begun[index].command, kCmdKeepalive);
    EXPECT_EQ(begun[index].payload, std::vector<std::uint8_t>{0x02}) << "UPNEEDED";
    EXPECT_EQ(begun[index].at, 100ms * (index + 1));
  }
  EXPECT_EQ(begun[2].at, 250ms);
  ASSERT_EQ(begun[2].payload.front(), kCtap2Ok);
  // The first payload byte is the status, so CBOR decoding starts at the second.
  const auto reply = *qvd::cbor::decode(std::span(begun[2].payload).subspan(1));
  // Member 5 is the sample's status, 0 for a good one, and member 6 the samples still wanted;
  // member 4 names the template for later captures.
  EXPECT_EQ(reply.find(5)->as_int(), 0);
  EXPECT_EQ(reply.find(6)->as_int(), 3);
  const Value template_id = *reply.find(4);

  const auto captured = exchange(kCaptureNext, int_map({{1, template_id}, {3, Value::integer(10000)}}));
  ASSERT_EQ(captured.back().payload.front(), kCtap2Ok);
  const auto capture = *qvd::cbor::decode(std::span(captured.back().payload).subspan(1));
  // The rejected sample leaves the remaining count at 3, where the good first sample had put it.
  EXPECT_EQ(capture, int_map({{5, Value::integer(kSamplePoorQuality)}, {6, Value::integer(3)}}));
  EXPECT_EQ(captured.back().at, 120ms);
}

TEST_F(Captures, NobodyTouchingTheSensorTimesOutAndTheEnrolmentWaitsForTheNextCapture) {
  key.script_finger_samples({FingerSample::good(), FingerSample::no_touch()});
  const auto begun = exchange(kEnrollBegin, timeout(10000));
  const auto reply = *qvd::cbor::decode(std::span(begun.back().payload).subspan(1));
  const Value template_id = *reply.find(4);

  const auto timed_out = exchange(kCaptureNext, int_map({{1, template_id}, {3, Value::integer(500)}}));
  EXPECT_EQ(timed_out.size(), 5u);  // four keep-alives, then the status
  EXPECT_EQ(timed_out.back().at, 500ms);
  // An error answers with the status byte alone, with no CBOR after it.
  EXPECT_EQ(timed_out.back().payload, std::vector<std::uint8_t>{kCtap2ErrUserActionTimeout});

  // The same template id is used again: the time-out must not have ended the enrolment. The script
  // is used up by now, and a capture is still expected to succeed.
  const auto next = exchange(kCaptureNext, int_map({{1, template_id}, {3, Value::integer(500)}}));
  EXPECT_EQ(next.back().payload.front(), kCtap2Ok);
}

TEST_F(Captures, TheLastGoodSampleStoresTheTemplateWithoutAName) {
  const auto begun = exchange(kEnrollBegin, timeout(10000));
  const Value template_id = *qvd::cbor::decode(std::span(begun.back().payload).subspan(1))->find(4);
  // enrollBegin's own sample left three to go. The check at the top of each round shows that
  // nothing is stored after one, two or three samples; only the fourth, taken in the last round,
  // completes the template.
  for (int sample = 0; sample < 3; ++sample) {
    EXPECT_TRUE(key.stored().fingerprints.empty());
    exchange(kCaptureNext, int_map({{1, template_id}, {3, Value::integer(10000)}}));
  }
  ASSERT_EQ(key.stored().fingerprints.size(), 1u);
  EXPECT_EQ(Value::bytes(key.stored().fingerprints[0].id), template_id);
  EXPECT_EQ(key.stored().fingerprints[0].name, std::nullopt);
  // The enrolment is over: a further capture has nothing to add to.
  const auto after = exchange(kCaptureNext, int_map({{1, template_id}, {3, Value::integer(10000)}}));
  EXPECT_EQ(after.back().payload, std::vector<std::uint8_t>{kCtap2ErrNotAllowed});
}

class Templates : public ::testing::Test {
 protected:
  // The token is fetched in the body, once the host and PIN helper exist. These tests go through
  // the direct host, since no timing matters to them.
  Templates() { token = pin.token("1234", kPermissionBioEnrollment); }

  CtapReply call(std::uint8_t subcommand, const std::optional<Value>& parameters = std::nullopt) {
    return host.send(kCtapBioEnrollment, bio_request(pin, token, subcommand, parameters));
  }
  static Value name_of(std::uint8_t id, std::string name) {
    return int_map({{1, Value::bytes(Bytes{id})}, {2, Value::text(std::move(name))}});
  }

  FakeClock clock;
  // Kept as a member so that a test can read the limits its key was built with.
  KeyConfig config = bio_key();
  SoftKey key{config, clock};
  CtapHost host{key};
  PlatformPin pin{host, 2};
  Bytes token;
};

TEST_F(Templates, AreListedNamedAndRemoved) {
  key.add_fingerprint({{0x01}, std::nullopt});
  key.add_fingerprint({{0x02}, "Index"});
  EXPECT_EQ(call(kSetName, name_of(0x01, "Thumb")).status, kCtap2Ok);
  // The list is expected in the order the templates were added, and the name just set must show in
  // it.
  EXPECT_EQ(call(kEnumerate).value(),
            int_map({{7, Value::array({int_map({{1, Value::bytes(Bytes{0x01})}, {2, Value::text("Thumb")}}),
                                       int_map({{1, Value::bytes(Bytes{0x02})}, {2, Value::text("Index")}})})}}));
  EXPECT_EQ(call(kRemove, int_map({{1, Value::bytes(Bytes{0x01})}})).status, kCtap2Ok);
  // Removing the same id twice shows that the first removal took effect; naming it afterwards must
  // fail in the same way and must not bring it back.
  EXPECT_EQ(call(kRemove, int_map({{1, Value::bytes(Bytes{0x01})}})).status, kCtap2ErrInvalidOption);
  EXPECT_EQ(call(kSetName, name_of(0x01, "Thumb")).status, kCtap2ErrInvalidOption);
  EXPECT_EQ(key.stored().fingerprints, (std::vector<FingerprintTemplate>{{{0x02}, "Index"}}));
}

TEST_F(Templates, NamesLongerThanTheLimitAreRefused) {
  key.add_fingerprint({{0x01}, std::nullopt});
  // The two lengths stand on either side of the default limit, 15 bytes. The letter x is one byte
  // long, so characters and bytes agree here.
  EXPECT_EQ(call(kSetName, name_of(0x01, std::string(16, 'x'))).status, kCtap1ErrInvalidLength);
  EXPECT_EQ(call(kSetName, name_of(0x01, std::string(15, 'x'))).status, kCtap2Ok);
}

TEST_F(Templates, AnEmptyListAnswersTheConfiguredStatus) { EXPECT_EQ(call(kEnumerate).status, kCtap2ErrInvalidOption); }

TEST_F(Templates, AFullSensorRefusesAnotherEnrolment) {
  // Ids start at 1 and are one byte wide, so the loop relies on a capacity below 255 to come to an
  // end.
  for (std::uint8_t id = 1; id <= config.fingerprint_sensor.template_capacity; ++id)
    key.add_fingerprint({{id}, std::nullopt});
  EXPECT_EQ(call(kEnrollBegin, int_map({{3, Value::integer(1000)}})).status, kCtap2ErrFpDatabaseFull);
}

TEST(BioEnrollment, AKeyThatReportsNoNameLimitKeepsLongNames) {
  FakeClock clock;
  KeyConfig config = bio_key();
  config.fingerprint_sensor.max_template_friendly_name.reset();
  // A status other than the default one, so the enumeration below shows that the answer comes from
  // the configuration. It has to run before the template is added, since only an empty list gives
  // it.
  config.fingerprint_sensor.empty_enumeration_status = kCtap2ErrNoCredentials;
  SoftKey key(config, clock);
  CtapHost host(key);
  PlatformPin pin(host, 1);
  const Bytes token = pin.token("1234", kPermissionBioEnrollment);
  EXPECT_EQ(host.send(kCtapBioEnrollment, bio_request(pin, token, kEnumerate)).status, kCtap2ErrNoCredentials);
  key.add_fingerprint({{0x01}, std::nullopt});
  const Value long_name = int_map({{1, Value::bytes(Bytes{0x01})}, {2, Value::text(std::string(200, 'x'))}});
  EXPECT_EQ(host.send(kCtapBioEnrollment, bio_request(pin, token, kSetName, long_name)).status, kCtap2Ok);
}

}  // namespace
}  // namespace softkey
