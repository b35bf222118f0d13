// Enrolling a finger on software keys: the progress events in their order, the pauses between
// captures, cancelling, a capture that times out, a key that goes away, a sensor that never
// completes, and the command the enrolment goes under.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ctap_log_reading.hpp"
#include "fido/bio_enroll_progress.hpp"
#include "fido/hex_text.hpp"
#include "log_capture.hpp"
#include "service_fixture.hpp"

namespace {

using namespace std::chrono_literals;
using fido_test::ServiceOverSoftKeys;
using qvd::Json;
using qvd::SecretText;
using softkey::FingerSample;
using softkey::KeyConfig;

// Runs whole fingerprint enrolments through the device service against software keys and checks
// the answer, the progress events, and the requests and templates found in the key afterwards. A
// test plugs a key shaped by bio_key, may script its finger samples, then calls enroll, which
// comes back when the enrolment has ended. ProgressEvents receives the events during that call, so
// its callback is where a test cancels or unplugs midway. Elapsed time comes from the test's
// clock, which lets pauses be compared exactly. Scripts go in before enroll, because the begin
// request already takes the first sample.
constexpr const char* kPath = "/dev/hidraw4";
constexpr const char* kPin = "1234";

// CTAP bio-enrollment subcommands, carried in member 0x02 of a request. The tests also use two
// bare numbers from the same set: 0x05 sets a template's friendly name and 0x07 asks for the
// sensor's info.
constexpr std::int64_t kEnrollBegin = 0x01;
constexpr std::int64_t kCaptureNext = 0x02;
constexpr std::int64_t kCancelEnrollment = 0x03;

// By default the key serves both the standard command 0x09 and the preview command 0x40. Tests
// about choosing between them pass a narrower set.
KeyConfig bio_key(KeyConfig config = KeyConfig::ctap21(), std::set<std::uint8_t> commands = {0x09, 0x40}) {
  return config.with_pin(kPin).with_bio_enrollment(std::move(commands));
}

// The progress events a request reported, and what a test does on each as it comes.
struct ProgressEvents {
  std::vector<Json> events;
  std::function<void(const Json&)> on_event;

  // The sink carries a bare pointer to this object, so the object must stay alive and in place
  // until the request has returned.
  qvd::EventSink sink() { return {this, &emit}; }

  static void emit(void* context, std::string_view name, Json payload) {
    auto* self = static_cast<ProgressEvents*>(context);
    EXPECT_EQ(name, "bio-enroll-progress");
    // The event is stored before the callback runs, so a callback that reads events.size() counts
    // the event it was called for: 1 on the first waiting_touch.
    self->events.push_back(std::move(payload));
    if (self->on_event) self->on_event(self->events.back());
  }

  // Each event as "phase remaining/total status message", the template id apart.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (const Json& event : events) {
      // The first good sample of four gives "lift_finger 3/4 0 " followed by the lift text. The
      // get calls throw when a member has another JSON type, so a malformed event fails the test
      // instead of being printed oddly.
      out.push_back(event["phase"].get<std::string>() + " " + std::to_string(event["remainingSamples"].get<int>()) +
                    "/" + std::to_string(event["totalSamples"].get<int>()) + " " +
                    std::to_string(event["sampleStatus"].get<int>()) + " " + event["message"].get<std::string>());
    }
    return out;
  }
};

// The call blocks for the whole enrolment, so all its events are in progress when it returns.
// Anything that has to happen in between must come from progress.on_event or from the clock.
qvd::ServiceAnswer enroll(ServiceOverSoftKeys& env, ProgressEvents& progress,
                          std::optional<std::string> name = std::nullopt, const char* pin = kPin) {
  return env.service.handle_request(qvd::StartBioEnroll{.pin = SecretText(pin), .friendly_name = std::move(name)},
                                    progress.sink());
}

// The bio-enrollment subcommands the key received, in order.
std::vector<std::int64_t> bio_subcommands(const softkey::SoftKey& key) {
  std::vector<std::int64_t> subcommands;
  for (const auto& request : key.ctap_log()) {
    // Both command numbers count, so a begin tried under 0x09 and again under 0x40 shows up as two
    // entries. A request without member 0x02 is left out.
    if (request.command != 0x09 && request.command != 0x40) continue;
    if (auto subcommand = fido_test::request_member(request, 0x02)) subcommands.push_back(*subcommand);
  }
  return subcommands;
}

std::size_t count_of(const std::vector<std::int64_t>& items, std::int64_t item) {
  // std::count gives a signed number; the cast lets callers compare with literals such as 40u
  // without mixing signedness.
  return static_cast<std::size_t>(std::count(items.begin(), items.end(), item));
}

// Message texts in the order a run uses them: first touch, lift after a sample, each later touch,
// completion. They are std::string because the expected lines are built as "literal" + kPlace,
// which does not compile for two character pointers.
const std::string kPlace = "センサーに指を置いてください";
const std::string kLift = "一度指を離してから、再度タッチしてください";
const std::string kTouch = "センサーに指をタッチしてください";
const std::string kDone = "指紋の登録が完了しました！";

TEST(StartBioEnroll, AnswersTheNewFingerprintAndGivesItsIdInTheLastEventAlone) {
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, bio_key());
  ProgressEvents progress;
  auto answer = enroll(env, progress, "Thumb");
  ASSERT_TRUE(answer.ok()) << answer.error();
  ASSERT_EQ(key.stored().fingerprints.size(), 1u);
  // The expected id is taken from the key's own storage, so the answer and the last event are both
  // held against what was really enrolled.
  const std::string id = qvd::fido::to_hex(key.stored().fingerprints[0].id);
  EXPECT_EQ(answer->dump(), Json({{"templateId", id}, {"friendlyName", "Thumb"}}).dump());

  // Four samples make eight events: a touch and a lift for each of the first three, then the last
  // touch and the completion.
  ASSERT_EQ(progress.events.size(), 8u);
  for (std::size_t index = 0; index + 1 < progress.events.size(); ++index) {
    EXPECT_TRUE(progress.events[index]["templateId"].is_null()) << index;
  }
  EXPECT_EQ(progress.events.back()["templateId"], id);
  // The total is already 4 before any finger was placed, so it cannot come from a capture's reply.
  // templateId is present as null, not absent.
  EXPECT_EQ(progress.events.front().dump(), Json({{"phase", "waiting_touch"},
                                                  {"remainingSamples", 4},
                                                  {"totalSamples", 4},
                                                  {"message", kPlace},
                                                  {"sampleStatus", 0},
                                                  {"templateId", nullptr}})
                                                .dump());
}

struct SamplesCase {
  // Becomes the suffix of the test's name, so it may hold only letters, digits and underscores and
  // must differ within the suite.
  const char* name;
  // Used up one per request, the begin taking the first. When the list runs out, the key goes on
  // with its unscripted sample, which is a good one unless a test sets another.
  std::vector<FingerSample> samples;
  std::vector<std::string> lines;
  // A pause of 900 ms before each touch after a good sample, 800 ms after each refused one.
  std::chrono::milliseconds paused;
};

class Samples : public ::testing::TestWithParam<SamplesCase> {};

TEST_P(Samples, AreReportedInOrderWithTheirPauses) {
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, bio_key());
  key.script_finger_samples(GetParam().samples);
  ProgressEvents progress;
  // Only the difference is compared, so time that passed on the clock during setup does not count.
  const auto started = env.clock.elapsed();
  auto answer = enroll(env, progress);
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(progress.lines(), GetParam().lines);
  EXPECT_EQ(env.clock.elapsed() - started, GetParam().paused);
  EXPECT_EQ(key.stored().fingerprints.size(), 1u);
}

// Builds a sample that carries a refusal status and yet reports nothing remaining, which separates
// the two signs the enrolment could stop on.
FingerSample last_sample_with_status(std::uint8_t status) {
  FingerSample sample = FingerSample::rejected(status);
  sample.remaining = 0;
  return sample;
}

// In the first case the begin and the next capture are good (3/4, 2/4), 0x07 and 0x0E leave the
// count at 2/4, and two more good samples finish. Three good samples are followed by another touch
// and two refusals are retried, hence 3 * 900 ms + 2 * 800 ms = 4300 ms. Status 0x0E is reported
// as a lift, as the finger is still on the sensor, while 0x07 stays in waiting_touch.
INSTANTIATE_TEST_SUITE_P(
    Scripts, Samples,
    ::testing::Values(
        SamplesCase{"GoodRejectedAndNotLifted",
                    {FingerSample::good(), FingerSample::good(), FingerSample::rejected(0x07),
                     FingerSample::rejected(0x0E), FingerSample::good(), FingerSample::good()},
                    {"waiting_touch 4/4 0 " + kPlace, "lift_finger 3/4 0 " + kLift, "waiting_touch 3/4 0 " + kTouch,
                     "lift_finger 2/4 0 " + kLift, "waiting_touch 2/4 0 " + kTouch,
                     "waiting_touch 2/4 7 Fingerprint was of poor quality.", "waiting_touch 2/4 0 " + kTouch,
                     "lift_finger 2/4 14 指が離されていません。一度指を離してください",
                     "waiting_touch 2/4 0 " + kTouch, "lift_finger 1/4 0 " + kLift, "waiting_touch 1/4 0 " + kTouch,
                     "completed 0/4 0 " + kDone},
                    3 * 900ms + 2 * 800ms},
        // The begin's own sample is reported as a lift with the key's status; no pause follows it.
        SamplesCase{"ABeginSampleTheSensorRejects",
                    {FingerSample::rejected(0x07)},
                    {"waiting_touch 4/4 0 " + kPlace, "lift_finger 4/4 7 " + kLift, "waiting_touch 4/4 0 " + kTouch,
                     "lift_finger 3/4 0 " + kLift, "waiting_touch 3/4 0 " + kTouch, "lift_finger 2/4 0 " + kLift,
                     "waiting_touch 2/4 0 " + kTouch, "lift_finger 1/4 0 " + kLift, "waiting_touch 1/4 0 " + kTouch,
                     "completed 0/4 0 " + kDone},
                    3 * 900ms},
        // Nothing remaining completes the enrolment whatever the status of its last sample.
        SamplesCase{"ALastSampleWithAStatus",
                    {FingerSample::good(), last_sample_with_status(0x07)},
                    {"waiting_touch 4/4 0 " + kPlace, "lift_finger 3/4 0 " + kLift, "waiting_touch 3/4 0 " + kTouch,
                     "completed 0/4 0 " + kDone},
                    900ms}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StartBioEnroll, AsksTheKeyWithItsTokenAndATenSecondCaptureTimeout) {
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, bio_key());
  ProgressEvents progress;
  ASSERT_TRUE(enroll(env, progress).ok());
  for (const auto& request : key.ctap_log()) {
    const auto subcommand = fido_test::request_member(request, 0x02);
    // member 0x02 may be missing; an empty optional differs from both constants, so such a request
    // is skipped. Only these two subcommands wait for a finger and therefore carry a capture
    // timeout.
    if (request.command != 0x09 || (subcommand != kEnrollBegin && subcommand != kCaptureNext)) continue;
    const auto decoded = request.decoded();
    // Member 0x01 is the modality, 1 for fingerprint. Member 0x03 holds the subcommand's
    // parameters, whose own 0x03 is the timeout in milliseconds. Member 0x05 is the proof made
    // with the PIN token.
    EXPECT_EQ(decoded->find(0x01)->as_int(), 1);
    EXPECT_EQ(decoded->find(0x03)->find(0x03)->as_int(), 10000);
    EXPECT_NE(decoded->find(0x05), nullptr);
  }
  // One token with the bio-enrollment permission for the enrolment, one for the name.
  int tokens = 0;
  for (const auto& request : key.ctap_log()) {
    // Command 0x06 is clientPIN and its subcommand 0x09 asks for a token with permissions. The
    // permissions are in member 0x09 of the request, where 0x08 is the bio-enrollment bit.
    if (request.command != 0x06 || fido_test::request_member(request, 0x02) != 0x09) continue;
    EXPECT_EQ(fido_test::request_member(request, 0x09), 0x08);
    ++tokens;
  }
  EXPECT_EQ(tokens, 2);
}

struct NameCase {
  const char* label;
  std::optional<std::string> given;
  std::string answered;
  // Empty when the key refused the name: the template exists but has none, although the answer
  // still gives the name that was asked for.
  std::optional<std::string> on_the_key;
};

class Naming : public ::testing::TestWithParam<NameCase> {};

// The name is asked of the key once; a key that refuses it leaves the enrolment done.
TEST_P(Naming, GivesTheNewFingerprintTheTrimmedNameOrTheWordForFingerprint) {
  ServiceOverSoftKeys env;
  KeyConfig config = bio_key();
  // The limit is in UTF-8 bytes. The default word is two characters of three bytes, so it fits
  // exactly; "Thumb" takes 5 and "Left thumb" takes 10, which the key refuses.
  config.fingerprint_sensor.max_template_friendly_name = 6;
  auto& key = env.plug(kPath, config);
  ProgressEvents progress;
  auto answer = enroll(env, progress, GetParam().given);
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ((*answer)["friendlyName"], GetParam().answered);
  EXPECT_EQ(key.stored().fingerprints.at(0).name, GetParam().on_the_key);
  // A count of one also holds for the refused name, so a refusal is not retried, under the other
  // command either.
  EXPECT_EQ(count_of(bio_subcommands(key), 0x05), 1u);
}

// The blank and padded cases include U+3000, the ideographic space, so trimming has to know more
// than ASCII blanks.
INSTANTIATE_TEST_SUITE_P(Names, Naming,
                         ::testing::Values(NameCase{"none", std::nullopt, "指紋", "指紋"},
                                           NameCase{"empty", "", "指紋", "指紋"},
                                           NameCase{"blanks", " \t\u3000 ", "指紋", "指紋"},
                                           NameCase{"padded", "  Thumb\u3000", "Thumb", "Thumb"},
                                           NameCase{"too_long_for_the_key", "Left thumb", "Left thumb", std::nullopt}),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(StartBioEnroll, AKeyThatCompletesOnTheBeginTakesNoFurtherCapture) {
  ServiceOverSoftKeys env;
  KeyConfig config = bio_key();
  // With one sample needed, the begin's own capture leaves nothing remaining, so neither a lift
  // event nor a capture request may follow.
  config.fingerprint_sensor.max_capture_samples = 1;
  auto& key = env.plug(kPath, config);
  ProgressEvents progress;
  ASSERT_TRUE(enroll(env, progress).ok());
  EXPECT_EQ(progress.lines(), (std::vector<std::string>{"waiting_touch 1/1 0 " + kPlace, "completed 0/1 0 " + kDone}));
  EXPECT_EQ(count_of(bio_subcommands(key), kCaptureNext), 0u);
}

TEST(StartBioEnroll, ASensorThatDoesNotSayItsSampleCountIsTakenToNeedFour) {
  ServiceOverSoftKeys env;
  KeyConfig config = bio_key();
  // The sensor info then lacks the count, and the total in the first event can only be the
  // enrolment's own default.
  config.fingerprint_sensor.max_capture_samples.reset();
  env.plug(kPath, config);
  ProgressEvents progress;
  ASSERT_TRUE(enroll(env, progress).ok());
  ASSERT_FALSE(progress.events.empty());
  EXPECT_EQ(progress.lines().front(), "waiting_touch 4/4 0 " + kPlace);
}

struct CancelCase {
  const char* name;
  std::vector<FingerSample> samples;
  // With good samples event 1 is the first touch, 2 the lift at 3/4, 3 the touch at 3/4 and 4 the
  // lift at 2/4. An odd number thus cancels just before a request goes out, an even one just after
  // a sample was taken.
  std::size_t after_events;  // the cancel comes when this many events were reported
  bool unplugged;            // and the key is unplugged at the same moment
  std::vector<std::int64_t> subcommands;
  std::string last_line;
};

class Cancel : public ::testing::TestWithParam<CancelCase> {};

TEST_P(Cancel, EndsTheEnrolmentAtTheNextCheckAndTheKeyDropsTheTemplate) {
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, bio_key());
  key.script_finger_samples(GetParam().samples);
  ProgressEvents progress;
  // The callback runs inside enroll, on the same call stack, so the cancel arrives while the
  // enrolment request is still open. The size test lets it fire for one event only. A failed
  // ASSERT here leaves just the lambda, not the test.
  progress.on_event = [&](const Json&) {
    if (progress.events.size() != GetParam().after_events) return;
    // As the window does while the request runs: the cancel request, on its own.
    ASSERT_TRUE(env.run(qvd::CancelBioEnroll{}).ok());
    // The cancel comes first, so it is already noted when the next capture fails on the missing
    // key.
    if (GetParam().unplugged) env.hid.unplug(kPath);
  };
  auto answer = enroll(env, progress);
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "指紋登録がキャンセルされました。");
  // The key's log is read even after an unplug, so the reference from plug has to remain usable
  // then.
  EXPECT_EQ(bio_subcommands(key), GetParam().subcommands);
  EXPECT_EQ(progress.lines().back(), GetParam().last_line);
  EXPECT_TRUE(key.stored().fingerprints.empty());
}

// A cancel does not stop a request about to be sent. In the first case it comes at event 1, yet
// the begin goes out and its sample is reported as 3/4 before the enrolment ends. Subcommand 0x03
// follows only where a begin succeeded and the key can still be reached.
INSTANTIATE_TEST_SUITE_P(
    Checkpoints, Cancel,
    ::testing::Values(
        CancelCase{"BeforeTheFirstCapture", {}, 1, false, {0x07, kEnrollBegin, kCancelEnrollment},
                   "lift_finger 3/4 0 " + kLift},
        // The begin failed: the key holds no template to drop.
        CancelCase{"DuringABeginThatTimesOut", {FingerSample::no_touch()}, 1, false, {0x07, kEnrollBegin},
                   "waiting_touch 4/4 0 " + kPlace},
        CancelCase{"BetweenSamples", {}, 4, false, {0x07, kEnrollBegin, kCaptureNext, kCancelEnrollment},
                   "lift_finger 2/4 0 " + kLift},
        // The failed capture is not reported as a read error.
        CancelCase{"DuringACaptureThatTimesOut",
                   {FingerSample::good(), FingerSample::no_touch()},
                   3,
                   false,
                   {0x07, kEnrollBegin, kCaptureNext, kCancelEnrollment},
                   "waiting_touch 3/4 0 " + kTouch},
        // The cancel, not the lost key, is the answer; the key cannot hear the cancel any more.
        CancelCase{"WhileTheKeyIsUnplugged", {}, 3, true, {0x07, kEnrollBegin}, "waiting_touch 3/4 0 " + kTouch}),
    [](const auto& info) { return std::string(info.param.name); });

// A clock on which a test acts while the enrolment pauses.
class PausingClock : public softkey::FakeClock {
 public:
  std::function<void(std::chrono::milliseconds)> on_pause;
  void sleep_for(std::chrono::milliseconds pause) override {
    // Time moves on first, so on_pause acts at the end of the pause, after the full length has
    // been counted and before the enrolment looks again.
    FakeClock::sleep_for(pause);
    if (on_pause) on_pause(pause);
  }
};

TEST(StartBioEnroll, ACancelDuringThePauseAfterAGoodSampleTakesNoFurtherCapture) {
  // Put together by hand because the service must run on this clock. The backend takes the clock
  // and the service takes both, so this order of declaration also destroys them in the right
  // order.
  PausingClock clock;
  softkey::SoftHidBackend hid(clock);
  qvd::DeviceService service(hid, clock);
  auto& key = hid.plug(kPath, bio_key());
  clock.on_pause = [&](std::chrono::milliseconds pause) {
    // 900 ms singles out the pause after a good sample; the one after a refused or failed capture
    // is 800 ms.
    if (pause == 900ms) {
      ASSERT_TRUE(service.handle_request(qvd::CancelBioEnroll{}, qvd::discarding_sink()).ok());
    }
  };
  ProgressEvents progress;
  auto answer = service.handle_request(qvd::StartBioEnroll{.pin = SecretText(kPin), .friendly_name = std::nullopt},
                                       progress.sink());
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "指紋登録がキャンセルされました。");
  EXPECT_EQ(bio_subcommands(key), (std::vector<std::int64_t>{0x07, kEnrollBegin, kCancelEnrollment}));
  // The touch at 3/4 is never announced, so the cancel is seen after the pause and before the next
  // event.
  EXPECT_EQ(progress.lines().back(), "lift_finger 3/4 0 " + kLift);
}

TEST(StartBioEnroll, ACaptureThatTimesOutIsReportedAndTheEnrolmentGoesOn) {
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, bio_key());
  key.script_finger_samples({FingerSample::good(), FingerSample::no_touch()});
  ProgressEvents progress;
  const auto started = env.clock.elapsed();
  ASSERT_TRUE(enroll(env, progress).ok());
  const auto lines = progress.lines();
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[3], "waiting_touch 3/4 255 読み取りエラー: 0x2F CTAP2_ERR_USER_ACTION_TIMEOUT");
  EXPECT_EQ(lines[4], "waiting_touch 3/4 0 " + kTouch);
  EXPECT_EQ(lines.back(), "completed 0/4 0 " + kDone);
  // The key waited the whole ten seconds, then the enrolment paused 800 ms; the last status
  // stays the good one before it, so the next touch is asked for after 900 ms, as every other.
  EXPECT_EQ(env.clock.elapsed() - started, 10000ms + 800ms + 4 * 900ms);
  EXPECT_EQ(key.stored().fingerprints.size(), 1u);
}

TEST(StartBioEnroll, AKeyUnpluggedDuringTheEnrolmentEndsItAtOnce) {
  ServiceOverSoftKeys env;
  env.plug(kPath, bio_key());
  ProgressEvents progress;
  progress.on_event = [&](const Json& event) {
    // The key goes right after the begin's sample. The enrolment still pauses and announces the
    // next touch, and notices the loss only when it sends that capture.
    if (event["phase"] == "lift_finger") env.hid.unplug(kPath);
  };
  const auto started = env.clock.elapsed();
  auto answer = enroll(env, progress);
  ASSERT_FALSE(answer.ok());
  EXPECT_TRUE(
      answer.error().starts_with("指紋の読み取り中にセキュリティキーとの通信が途絶えたため、指紋登録を中止しました: "))
      << answer.error();
  EXPECT_EQ(progress.lines().back(), "waiting_touch 3/4 0 " + kTouch);
  // No read error, no pause, no retries: only the pause before the touch that failed.
  EXPECT_EQ(env.clock.elapsed() - started, 900ms);
}

TEST(StartBioEnroll, ASensorThatNeverCompletesIsCancelledAfterFortyCaptures) {
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, bio_key());
  key.script_finger_samples({FingerSample::good()});
  // From the second sample on, each capture is refused, so the count stays at 3/4 and only the
  // limit on captures can end the loop.
  key.set_unscripted_finger_sample(FingerSample::rejected(softkey::kSamplePoorQuality));
  ProgressEvents progress;
  auto answer = enroll(env, progress);
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "規定回数内に指紋の登録が完了しませんでした。再度お試しください。");
  const auto subcommands = bio_subcommands(key);
  // The begin is not part of the forty. The cancel must be the last subcommand, otherwise the key
  // would keep a half-made template.
  EXPECT_EQ(count_of(subcommands, kCaptureNext), 40u);
  EXPECT_EQ(subcommands.back(), kCancelEnrollment);
  EXPECT_TRUE(key.stored().fingerprints.empty());
}

struct CommandCase {
  const char* name;
  KeyConfig config;
  std::uint8_t used;
  std::int64_t token_subcommand;  // getPinToken (0x05) or with permissions (0x09)
};

class EnrolmentCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(EnrolmentCommand, FollowsTheKeysVersion) {
  ServiceOverSoftKeys env;
  auto& key = env.plug(kPath, GetParam().config);
  ProgressEvents progress;
  auto answer = enroll(env, progress);
  ASSERT_TRUE(answer.ok()) << answer.error();
  // Each bio-enrollment request is checked, not just the begin, so sensor info, captures and
  // naming must keep to the same command.
  for (const auto& request : key.ctap_log()) {
    if (request.command == 0x09 || request.command == 0x40) {
      EXPECT_EQ(request.command, GetParam().used);
    }
  }
  for (const std::int64_t subcommand : fido_test::client_pin_subcommands(key)) {
    // Other clientPIN subcommands, such as the key agreement, are needed with either kind of token
    // and are passed over.
    if (subcommand == 0x05 || subcommand == 0x09) {
      EXPECT_EQ(subcommand, GetParam().token_subcommand);
    }
  }
  EXPECT_EQ(key.stored().fingerprints.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Versions, EnrolmentCommand,
                         ::testing::Values(CommandCase{"ctap21", bio_key(KeyConfig::ctap21()), 0x09, 0x09},
                                           CommandCase{"ctap21_pre", bio_key(KeyConfig::ctap21_pre(), {0x40}), 0x40,
                                                       0x05}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StartBioEnroll, BeginsUnderTheOtherCommandWhenTheKeyDoesNotKnowTheFirst) {
  ServiceOverSoftKeys env;
  // The version points to 0x09 but the key serves only 0x40, so the enrolment succeeds only by
  // trying the second command after the first is refused.
  auto& key = env.plug(kPath, bio_key(KeyConfig::ctap21(), {0x40}));
  ProgressEvents progress;
  auto answer = enroll(env, progress);
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(key.stored().fingerprints.size(), 1u);
  EXPECT_EQ(progress.lines().back(), "completed 0/4 0 " + kDone);
}

TEST(StartBioEnroll, ABeginRefusedUnderBothCommandsAnswersTheFirstFailure) {
  ServiceOverSoftKeys env;
  KeyConfig config = bio_key();
  // No room for a template makes the key refuse the begin under either command, since bio_key
  // serves both here.
  config.fingerprint_sensor.template_capacity = 0;
  env.plug(kPath, config);
  ProgressEvents progress;
  auto answer = enroll(env, progress);
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "指紋登録の開始に失敗しました: 0x17 CTAP2_ERR_FP_DATABASE_FULL");
  // The second attempt is silent: the first touch is announced once, and the failure shows in the
  // answer alone.
  EXPECT_EQ(progress.lines(), std::vector<std::string>{"waiting_touch 4/4 0 " + kPlace});
}

TEST(StartBioEnroll, AKeyDemandingAPinChangeIsNotAsked) {
  ServiceOverSoftKeys env;
  KeyConfig config = bio_key();
  // std::get throws if info holds another alternative, so this depends on bio_key giving a config
  // whose info is an InfoShape.
  std::get<softkey::InfoShape>(config.info).force_pin_change = true;
  auto& key = env.plug(kPath, config);
  ProgressEvents progress;
  auto answer = enroll(env, progress);
  ASSERT_FALSE(answer.ok());
  EXPECT_TRUE(answer.error().starts_with("FORCE_PIN_CHANGE: ")) << answer.error();
  // Not even the sensor info is asked for, so the PIN change check comes before the first
  // bio-enrollment request and the first event.
  EXPECT_TRUE(bio_subcommands(key).empty());
  EXPECT_TRUE(progress.events.empty());
}

TEST(BioEnrollProgress, AnEventThatCannotBeWrittenIsLoggedAndNotSent) {
  fido_test::LogCapture log;
  ProgressEvents progress;
  // The byte 0xFF never occurs in UTF-8, so the message cannot be written as JSON text. The escape
  // must stay at the end of the literal, as hex digits after it would be read as part of it.
  qvd::fido::emit_bio_enroll_progress(progress.sink(), {.message = "bad \xFF"});
  EXPECT_TRUE(progress.events.empty());
  const auto lines = log.taken();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].level, qvd::LogLevel::Warn);
  EXPECT_EQ(lines[0].target, "qvd_fido_core::device::events");
  EXPECT_TRUE(lines[0].message.starts_with("[EventSink] Failed to serialize event bio-enroll-progress: "))
      << lines[0].message;
}

TEST(BioEnrollProgress, SampleStatusTexts) {
  // Codes without a text of their own come back as uppercase hex without padding: 0x0F gives
  // "0xF", not "0x0F".
  const std::vector<std::pair<std::uint8_t, std::string>> cases = {
      {0x00, "Good fingerprint capture. 0x00: CTAP2_ENROLL_FEEDBACK_FP_GOOD"},
      {0x01, "Fingerprint was too high."},
      {0x0A, "Merge failure of the capture."},
      {0x0C, "(this error number is available)"},
      {0x0D, "User did not touch/swipe the authenticator."},
      {0x0E, "User did not lift the finger off the sensor."},
      {0x0F, "0xF"},
      {0x10, "0x10"},
      {0xAB, "0xAB"},
  };
  // The status is printed as an int because a uint8_t would be streamed as a character.
  for (const auto& [status, text] : cases) EXPECT_EQ(qvd::fido::sample_status_text(status), text) << int(status);
}

}  // namespace
