// The device monitor: what counts as a change, what is logged and emitted, and the pause
// before the next poll; its loop with a scheduler the test drives, and its poll.

#include <deque>
#include <future>
#include <stdexcept>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "device/monitor.hpp"
#include "pipeline_scripted_device.hpp"
#include "pipeline_support.hpp"
#include "runtime/async_runtime.hpp"
#include "softkey/fake_clock.hpp"
#include "startup/monitor_scheduler.hpp"

namespace pipeline_test {
namespace {

using namespace std::chrono_literals;
using qvd::ConnectedDeviceDto;
using qvd::DeviceStatusEvent;
using qvd::Json;
using zo::device::DeviceMonitor;

// The two keys differ in id, name, vendor id and product id. The cases below change one member of
// kFirst at a time, so each shows that this member alone counts as a change.
const ConnectedDeviceDto kFirst{.id = "/dev/hidraw1", .product_name = "First", .vid = 0x1050, .pid = 0x0407};
const ConnectedDeviceDto kSecond{.id = "/dev/hidraw2", .product_name = "Second", .vid = 0x20a0, .pid = 0x42b1};

// Derives the summary members from the device list so that a status agrees with itself: {kFirst,
// kSecond} gives connected true, a count of 2 and the name "First", while an empty list gives
// false, 0 and no name.
DeviceStatusEvent status_of(std::vector<ConnectedDeviceDto> devices, std::optional<std::string> selected = std::nullopt) {
  DeviceStatusEvent status;
  status.connected = !devices.empty();
  status.device_count = devices.size();
  status.product_name = devices.empty() ? std::nullopt : std::optional<std::string>(devices.front().product_name);
  // Moved only after the three lines above have read the list, since a moved-from vector no longer
  // has to hold its devices.
  status.devices = std::move(devices);
  status.selected_device_id = std::move(selected);
  return status;
}

// Works on a copy, so the shared constants stay as they are. The change is a plain function
// pointer, which a lambda converts to only if it captures nothing.
ConnectedDeviceDto changed(ConnectedDeviceDto device, void (*change)(ConnectedDeviceDto&)) {
  change(device);
  return device;
}

// What lines() leaves in front of a monitor message once it has stripped the date and time.
const std::string kMonitorInfo = "[INFO][zevrin_ostrel_lib::device::monitor] ";

// Emitting and logging are expected separately because they can differ: a moved selection is sent
// to the window but writes no log line.
struct ChangeCase {
  std::string name;
  std::optional<DeviceStatusEvent> before;  // what the monitor saw last; none: its start
  std::optional<DeviceStatusEvent> poll;    // the next poll's status; none: a poll without one
  bool emits;
  std::optional<std::string> line;  // the one log line, when any
  std::chrono::milliseconds pause;
};

class MonitorChangeTest : public LoggedTest, public ::testing::WithParamInterface<ChangeCase> {};

// Brings the monitor to a known state, forgets what that caused, then observes one poll and checks
// the returned pause, the events and the log lines of that poll alone.
TEST_P(MonitorChangeTest, EmitsAndLogsOnlyForChanges) {
  const ChangeCase& c = GetParam();
  EmittedEvents window;
  DeviceMonitor monitor(window.emitter());
  // Without a before status the monitor stays as constructed. StartWithoutKeys shows that this
  // state equals an empty list: a first poll without keys is no change.
  if (c.before) monitor.observe(c.before);
  window.taken();
  // The log cannot be emptied like the window, so its length is remembered and only the lines
  // after it are compared.
  const std::size_t lines_before = lines().size();

  EXPECT_EQ(monitor.observe(c.poll), c.pause);

  const auto emitted = window.taken();
  if (c.emits) {
    // Stops the case here if nothing was emitted, as the next lines index the first event.
    ASSERT_EQ(emitted.size(), 1u);
    EXPECT_EQ(emitted[0].first, "device-status-changed");
    // Comparing the written text makes the order of the members count too. A case that emits must
    // have a poll status, because it is dereferenced here.
    EXPECT_EQ(emitted[0].second.dump(), qvd::to_json(*c.poll).dump()) << "the whole status, in its member order";
  } else {
    EXPECT_TRUE(emitted.empty());
  }
  const std::vector<std::string> all_lines = lines();
  const std::vector<std::string> new_lines(all_lines.begin() + static_cast<std::ptrdiff_t>(lines_before), all_lines.end());
  if (c.line) {
    EXPECT_EQ(new_lines, std::vector<std::string>{kMonitorInfo + *c.line});
  } else {
    EXPECT_TRUE(new_lines.empty());
  }
}

DeviceStatusEvent unavailable(DeviceStatusEvent status) {
  status.service_unavailable = true;
  return status;
}

// Flips or alters the three members that status_of derives (a count of 1 becomes 6) and leaves the
// devices, the selection and service_unavailable alone. The monitor must see no difference.
DeviceStatusEvent with_uncompared_members_changed(DeviceStatusEvent status) {
  status.connected = !status.connected;
  status.device_count += 5;
  status.product_name = "Another name";
  return status;
}

// A changed device list, even just in its order or by a trailing space in a name, emits and logs
// the new count. A changed selection or service_unavailable emits without a line. The pause
// depends only on whether the poll gave a status: 800 ms with one, 400 ms without. The names
// become test names, so they must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, MonitorChangeTest,
    ::testing::Values(
        ChangeCase{"StartWithoutKeys", std::nullopt, status_of({}), false, std::nullopt, 800ms},
        ChangeCase{"StartWithAKey", std::nullopt, status_of({kFirst}, kFirst.id), true,
                   "Connected keys changed: 1 key(s)", 800ms},
        ChangeCase{"SecondKeyPlugged", status_of({kFirst}, kFirst.id), status_of({kFirst, kSecond}, kFirst.id), true,
                   "Connected keys changed: 2 key(s)", 800ms},
        ChangeCase{"OnlyKeyUnplugged", status_of({kFirst}, kFirst.id), status_of({}), true,
                   "Connected keys changed: 0 key(s)", 800ms},
        ChangeCase{"VendorIdChanged", status_of({kFirst}),
                   status_of({changed(kFirst, [](ConnectedDeviceDto& d) { d.vid = 0x1209; })}), true,
                   "Connected keys changed: 1 key(s)", 800ms},
        ChangeCase{"ProductIdChanged", status_of({kFirst}),
                   status_of({changed(kFirst, [](ConnectedDeviceDto& d) { d.pid = 0x0001; })}), true,
                   "Connected keys changed: 1 key(s)", 800ms},
        ChangeCase{"IdChanged", status_of({kFirst}),
                   status_of({changed(kFirst, [](ConnectedDeviceDto& d) { d.id = "/dev/hidraw7"; })}), true,
                   "Connected keys changed: 1 key(s)", 800ms},
        ChangeCase{"ProductNameChanged", status_of({kFirst}),
                   status_of({changed(kFirst, [](ConnectedDeviceDto& d) { d.product_name = "First "; })}), true,
                   "Connected keys changed: 1 key(s)", 800ms},
        ChangeCase{"OrderSwapped", status_of({kFirst, kSecond}, kFirst.id), status_of({kSecond, kFirst}, kFirst.id),
                   true, "Connected keys changed: 2 key(s)", 800ms},
        ChangeCase{"SelectionMoved", status_of({kFirst, kSecond}, kFirst.id), status_of({kFirst, kSecond}, kSecond.id),
                   true, std::nullopt, 800ms},
        ChangeCase{"SelectionCleared", status_of({kFirst}, kFirst.id), status_of({kFirst}), true, std::nullopt, 800ms},
        ChangeCase{"ServiceUnavailableChanged", status_of({kFirst}), unavailable(status_of({kFirst})), true,
                   std::nullopt, 800ms},
        ChangeCase{"SameStatus", status_of({kFirst}, kFirst.id), status_of({kFirst}, kFirst.id), false, std::nullopt,
                   800ms},
        ChangeCase{"OnlyUncomparedMembersChanged", status_of({kFirst}, kFirst.id),
                   with_uncompared_members_changed(status_of({kFirst}, kFirst.id)), false, std::nullopt, 800ms},
        ChangeCase{"PollWithoutStatus", status_of({kFirst}, kFirst.id), std::nullopt, false, std::nullopt, 400ms}),
    [](const auto& info) { return info.param.name; });

TEST_F(LoggedTest, APollWithoutStatusKeepsWhatTheMonitorSaw) {
  EmittedEvents window;
  DeviceMonitor monitor(window.emitter());
  monitor.observe(status_of({kFirst}, kFirst.id));
  // The reset wizard: polls answer null for a while, then the same key is back.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(monitor.observe(std::nullopt), 400ms);
  // Drops the event of the first observation, so that only the returning key is judged below.
  window.taken();
  EXPECT_EQ(monitor.observe(status_of({kFirst}, kFirst.id)), 800ms);
  // Had a poll without a status cleared the remembered one, the same key would look newly plugged
  // here and be emitted again.
  EXPECT_TRUE(window.taken().empty());
}

// The monitor must remember a status even when sending it failed. Otherwise each poll of the same
// key, coming every 800 ms, would log the change and the failure again.
TEST_F(LoggedTest, AFailedEmitIsLoggedOnceAndTheStatusNotSentAgain) {
  EmittedEvents window;
  DeviceMonitor monitor(window.emitter());
  // A product name that is not UTF-8 cannot be written as JSON.
  const DeviceStatusEvent unwritable = status_of({changed(kFirst, [](ConnectedDeviceDto& d) { d.product_name = "\xff"; })});
  monitor.observe(unwritable);
  monitor.observe(unwritable);
  monitor.observe(unwritable);
  // The window stores whatever it is given without writing it as text, so an empty list shows that
  // the failure comes before the emitter is called.
  EXPECT_TRUE(window.taken().empty());
  const std::vector<std::string> logged = lines();
  // Three observations give two lines, both from the first: the change, then the failed emit. The
  // other two find nothing new.
  ASSERT_EQ(logged.size(), 2u);
  EXPECT_EQ(logged[0], kMonitorInfo + "Connected keys changed: 1 key(s)");
  // Searching backwards from position 0 is a test for a prefix. The rest of the message is the
  // JSON library's wording and is left open.
  EXPECT_EQ(logged[1].rfind("[WARN][zevrin_ostrel_lib::device::monitor] [DeviceMonitor] Failed to emit status event: "
                            "[json.exception.type_error.316]",
                            0),
            0u)
      << logged[1];
}

// Runs polls at once and keeps each pause with its continuation until the test lets it pass.
class SteppedScheduler final : public zo::device::MonitorScheduler {
 public:
  // Calls done before returning, so the whole cycle, up to storing the next pause, has happened
  // when the caller gets control back.
  void poll_in_background(std::function<Status()> poll, std::function<void(Status)> done) override {
    ++polls;
    done(poll());
  }
  void after(std::chrono::milliseconds pause, std::function<void()> next) override {
    pauses.push_back(pause);
    // Holds one continuation at a time. pass() empties this slot before running it, because the
    // cycle it runs stores the next continuation here; clearing afterwards would lose that one.
    pending = std::move(next);
  }
  // The pause passes: the next cycle runs.
  void pass() { std::exchange(pending, nullptr)(); }

  int polls = 0;
  std::vector<std::chrono::milliseconds> pauses;
  std::function<void()> pending;
};

TEST_F(LoggedTest, TheLoopPollsAtOnceThenAfterEachPause) {
  // Five polls: a key, two without a status, the same key again, then no key. Only the first and
  // the last are changes.
  std::deque<zo::device::MonitorScheduler::Status> script{status_of({kFirst}), std::nullopt, std::nullopt,
                                                          status_of({kFirst}), status_of({})};
  EmittedEvents window;
  SteppedScheduler scheduler;
  const auto task = zo::device::DeviceMonitorTask::start(
      DeviceMonitor(window.emitter()),
      [&] {
        // Taking from an empty script would be undefined, so the loop below lets a pause pass only
        // while answers remain.
        auto next = script.front();
        script.pop_front();
        return next;
      },
      scheduler);
  EXPECT_EQ(scheduler.polls, 1) << "the first poll runs at once";
  while (!script.empty()) scheduler.pass();
  EXPECT_EQ(scheduler.polls, 5);
  // Each pause follows from the poll before it. The fifth is asked for after the last poll but
  // never passes.
  EXPECT_EQ(scheduler.pauses, (std::vector<std::chrono::milliseconds>{800ms, 400ms, 400ms, 800ms, 800ms}));
  const auto emitted = window.taken();
  ASSERT_EQ(emitted.size(), 2u);
  EXPECT_EQ(emitted[0].second["deviceCount"], 1);
  EXPECT_EQ(emitted[1].second["deviceCount"], 0);
}

TEST_F(LoggedTest, AStoppedLoopPollsNoMore) {
  SteppedScheduler scheduler;
  const auto task = zo::device::DeviceMonitorTask::start(
      DeviceMonitor([](std::string, const Json&) {}), [] { return zo::device::MonitorScheduler::Status(); }, scheduler);
  // Stops the loop while the continuation of the first poll is still waiting in the scheduler.
  task->stop();
  // The waiting continuation still runs, but must neither poll nor ask for another pause: the
  // count stays at 1 and the slot stays empty.
  scheduler.pass();
  EXPECT_EQ(scheduler.polls, 1);
  EXPECT_FALSE(scheduler.pending);
}

// The client is initialised from the device's handler and the clock, so both must be declared
// before it.
class MonitorPollTest : public LoggedTest {
 protected:
  softkey::FakeClock clock_;
  ScriptedDevice device_;
  zo::device::DeviceClient client_{device_.handler(), clock_};
};

TEST_F(MonitorPollTest, PollsQuietlyAndGivesNothingUnlessAStatusReads) {
  const DeviceStatusEvent status = status_of({kFirst}, kFirst.id);
  // The order matters, as one client sees all six answers and its logging depends on the earlier
  // ones. The first failure is logged and its repeat is not; the unreadable 42 is a different
  // failure and is logged; the next good status logs the recovery. The null answer gives no status
  // but is no failure.
  const std::vector<std::pair<qvd::ServiceAnswer, std::optional<DeviceStatusEvent>>> cases = {
      {qvd::to_json(status), status},
      {Json(nullptr), std::nullopt},
      {qvd::fail("HID API 初期化失敗: x"), std::nullopt},
      {qvd::fail("HID API 初期化失敗: x"), std::nullopt},
      {Json(42), std::nullopt},
      {qvd::to_json(status), status},
  };
  for (const auto& [answer, expected] : cases) {
    device_.answer_with([answer = answer](const qvd::ServiceRequest&, qvd::EventSink) { return answer; });
    EXPECT_EQ(zo::device::poll_device_status(client_), expected);
  }
  // One request for each answer: a failed poll is not retried within the call.
  EXPECT_EQ(device_.requests(), std::vector<std::string>(cases.size(), "pollDeviceStatus"));
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "[WARN][zevrin_ostrel_lib::device::client] Request pollDeviceStatus failed: HID API 初期化失敗: x",
                         "[WARN][zevrin_ostrel_lib::device::client] Request pollDeviceStatus failed: "
                         "応答の読み取りに失敗しました: invalid type: integer, expected struct DeviceStatusEvent",
                         "[INFO][zevrin_ostrel_lib::device::client] Request pollDeviceStatus recovered"}));
}

TEST_F(LoggedTest, APollJobThatDoesNotCompleteGivesNoStatus) {
  zo::AsyncRuntime runtime(2);
  zo::RuntimeMonitorScheduler scheduler(runtime);
  std::promise<zo::device::MonitorScheduler::Status> result;
  // A poll that throws must still reach done, with no status, since the loop goes on to its next
  // pause from there. The return type is spelled out because a body that only throws would be
  // deduced as void.
  scheduler.poll_in_background([]() -> zo::device::MonitorScheduler::Status { throw std::runtime_error("poll broke"); },
                               [&](zo::device::MonitorScheduler::Status status) { result.set_value(std::move(status)); });
  auto future = result.get_future();
  // The limit turns a done that is never called into a failed test instead of a hang.
  ASSERT_EQ(future.wait_for(20s), std::future_status::ready);
  EXPECT_FALSE(future.get().has_value());
  // The log is read as soon as the result arrives, so the line must be written before done is
  // called. The place in it is matched only by its shape, a name without spaces and two numbers.
  EXPECT_THAT(lines(), ::testing::ElementsAre(::testing::MatchesRegex(
                           R"(\[ERROR\]\[zevrin_ostrel_lib::app_log\] Panic: [^ ]+:[0-9]+:[0-9]+: poll broke)")));
}

}  // namespace
}  // namespace pipeline_test
