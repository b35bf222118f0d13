// startResetWizard against software keys and a user who unplugs, replugs and touches them: the
// steps as the window hears of them, the waits' limits, the device lock and the cancel.

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "fido/coded_texts.hpp"
#include "reset_fixture.hpp"

namespace {

using namespace std::chrono_literals;
using fido_test::desk_key;
using fido_test::ResetEnv;
using fido_test::wiped;
using qvd::Json;
using softkey::KeyConfig;
using softkey::SoftKey;

constexpr const char* kPath = "/dev/hidraw2";
// Tests that call replug with this path move the key to another port; those that call it with
// kPath alone bring it back where it was.
constexpr const char* kNewPath = "/dev/hidraw6";  // the port the key is plugged back into

const std::string kCancelled = "初期化操作がキャンセルされました。";
const std::string kTouchMessage = "キーの LED が点滅しています。10秒以内にキー本体のセンサーをタッチしてください。";

// The tests keep the returned reference across an unplug and replug, and read the key's stored
// state through it once the wizard has ended.
SoftKey& plug_used_key(ResetEnv& env, const std::string& path = kPath, KeyConfig config = desk_key()) {
  return fido_test::plug_key_with_passkey(env, path, std::move(config));
}

// True only for a poll that succeeds and answers JSON null. The success check comes first because
// a failed answer has no value to dereference.
bool polls_quiet(ResetEnv& env) {
  auto poll = env.service.handle_request(qvd::PollDeviceStatus{}, qvd::discarding_sink());
  return poll.ok() && *poll == Json(nullptr);
}

// The user's part: unplugs the key 1 s after being asked, plugs it into another port 2 s after
// that (where udev denies the first two opens) and touches it 1.5 s after the LED blinks.
void behave(ResetEnv& env) {
  env.on_step["waitingForUnplug"] = [&env] { env.user.after(1s, [&env] { env.keys.unplug(kPath); }); };
  env.on_step["waitingForInsert"] = [&env] {
    env.user.after(2s, [&env] {
      env.keys.replug(kPath, kNewPath);
      // Two refusals stay within the wizard's retries for a key that came back, so the reset still
      // succeeds. Four in a row do not, as the last test of this file shows.
      env.keys.fail_next_opens(kNewPath, 2, softkey::permission_denied_text(kNewPath));
    });
  };
  // The key is looked up when the step is shown, not when behave runs, because nothing is plugged
  // in at the new path before the replug.
  env.on_step["waitingForTouch"] = [&env] { env.keys.key(kNewPath)->touch_after(1500ms); };
}

// Builds a whole payload for comparison. The target is a name while the wizard deals with a known
// key, and null in the success and error events.
Json step(const char* name, const std::string& message, const Json& target) {
  return Json{{"step", name}, {"message", message}, {"targetDeviceName", target}};
}

TEST(ResetWizard, UnplugReplugAndTouchResetTheKeyWithEveryStepReported) {
  ResetEnv env;
  SoftKey& key = plug_used_key(env);
  behave(env);
  bool quiet_while_running = false;
  // The init-capture copies the reaction that behave installed before the assignment replaces it.
  // Looking it up in the map from inside the lambda would find the lambda itself and recurse
  // without end.
  env.on_step["waitingForInsert"] = [&, insert = env.on_step["waitingForInsert"]] {
    quiet_while_running = polls_quiet(env);
    insert();
  };

  const auto answer = env.run(qvd::StartResetWizard{});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(*answer, Json(nullptr));
  ASSERT_EQ(env.events.size(), 4u);
  // Compared as serialized text, which also pins the order of the fields that the window receives.
  // The later events are compared as values.
  EXPECT_EQ(env.events[0].dump(),
            R"({"step":"waitingForUnplug","message":"セキュリティキー（Desk Key）を PC から取り外してください。",)"
            R"("targetDeviceName":"Desk Key"})");
  EXPECT_EQ(env.events[1], step("waitingForInsert", "同じセキュリティキー（Desk Key）を USB ポートに再挿入してください。",
                                "Desk Key"));
  EXPECT_EQ(env.events[2], step("waitingForTouch", kTouchMessage, "Desk Key"));
  EXPECT_EQ(env.events[3], step("success", "セキュリティキーの初期化が完了しました。", nullptr));
  EXPECT_TRUE(wiped(key));
  EXPECT_TRUE(quiet_while_running);
  // The flag must be down again after the wizard ends, and the failing runs below check the same.
  EXPECT_FALSE(env.service.state().reset_wizard_active.load());
}

TEST(ResetWizard, TwoKeysAreRefusedAtOnce) {
  ResetEnv env;
  SoftKey& first = plug_used_key(env);
  SoftKey& second = plug_used_key(env, "/dev/hidraw5");

  const auto answer = env.run(qvd::StartResetWizard{});
  const std::string expected = "初期化対象キーの確認に失敗しました: " + std::string(qvd::fido::kMultipleDevices);
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), expected);
  // The error is the one event: the wizard refuses before it asks for any key to be unplugged, so
  // no target name is known yet.
  EXPECT_EQ(env.events, (std::vector<Json>{step("error", expected, nullptr)}));
  // Neither key received a message, so the refusal rests on the listing alone.
  EXPECT_TRUE(first.messages().empty());
  EXPECT_TRUE(second.messages().empty());
  EXPECT_FALSE(env.service.state().reset_wizard_active.load());
}

// Listings fail for 12 s after the key came back (a busy system): the wizard keeps waiting,
// and the key, powered up that long ago, refuses the reset.
TEST(ResetWizard, ATargetThatCannotBeReadEndsTheWizardWithTheReason) {
  struct Case {
    const char* name;
    std::function<void(ResetEnv&, SoftKey&)> arrange;
    std::string reason;  // after the lead-in
  };
  const Case cases[] = {
      {"no key", [](ResetEnv& env, SoftKey&) { env.keys.unplug(kPath); }, "FIDO セキュリティキーが接続されていません。"},
      {"listing for the serial number",
       [](ResetEnv& env, SoftKey&) {
         // The hook gets the number of listings that came before, so 1 means the second. The first
         // listing finds the key and the next one, made for its serial number, fails.
         env.user.before_listing = [&env](int listings) {
           if (listings == 1) env.keys.fail_enumeration("hid gone", 1);
         };
       },
       "HID API 初期化エラー: hid gone"},
      {"open, tried once",
       [](ResetEnv& env, SoftKey&) { env.keys.fail_next_opens(kPath, 1, softkey::permission_denied_text(kPath)); },
       "セキュリティキーのオープンに失敗しました: " + softkey::permission_denied_text(kPath)},
      {"getInfo",
       [](ResetEnv&, SoftKey& key) { key.inject(softkey::ReplyFault::error_packet(0x7F, softkey::kCmdCbor)); },
       "キー情報 (getInfo) の取得に失敗しました: CTAPHID 通信エラー: 0x7f"},
  };
  for (const Case& c : cases) {
    ResetEnv env;
    // The key is plugged in as the argument is evaluated, before arrange runs. That lets the first
    // case unplug it again and the last one prepare its faulty reply.
    c.arrange(env, plug_used_key(env));
    const auto answer = env.run(qvd::StartResetWizard{});
    const std::string expected = "初期化対象キーの確認に失敗しました: " + c.reason;
    ASSERT_FALSE(answer.ok()) << c.name;
    EXPECT_EQ(answer.error(), expected) << c.name;
    // The error is the only event in each case: a target that cannot be identified never leads to
    // an unplug request.
    EXPECT_EQ(env.events, (std::vector<Json>{step("error", expected, nullptr)})) << c.name;
    EXPECT_FALSE(env.service.state().reset_wizard_active.load()) << c.name;
  }
}

TEST(ResetWizard, AKeyPoweredUpMoreThanTenSecondsAgoIsToldToStartAgain) {
  ResetEnv env;
  SoftKey& key = plug_used_key(env);
  behave(env);
  // Replaces only the insert reaction from behave; its unplug and its touch stay in force.
  env.on_step["waitingForInsert"] = [&env] {
    env.user.after(2s, [&env] {
      env.keys.replug(kPath, kNewPath);
      // The key is powered from the replug on, but eighty failed listings keep the wizard from
      // seeing it until more than ten seconds have passed on the fake clock. No open is refused
      // here, so the delay comes from the listings alone.
      env.keys.fail_enumeration("enumeration failed", 80);
    });
  };

  const auto answer = env.run(qvd::StartResetWizard{});
  const std::string expected =
      "セキュリティキーの初期化は、PCに挿入してから10秒以内に実行する必要があります。再度手順をやり直してください。";
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), expected);
  // The touch step still appears, because the key itself refuses the reset and does so only once
  // the command has been sent.
  EXPECT_EQ(env.steps(), (std::vector<std::string>{"waitingForUnplug", "waitingForInsert", "waitingForTouch", "error"}));
  EXPECT_EQ(env.events.back(), step("error", expected, nullptr));
  EXPECT_FALSE(wiped(key));
}

// Once the key came back, a cancel reaches the reset at its next read: while the key waits for
// the touch, or already while it settles and is read (which the cancel does not interrupt). The
// key's wait is ended, so the touch that comes later wipes nothing.
TEST(ResetWizard, ACancelAfterTheKeyCameBackLeavesItIntactEvenWhenTouchedLater) {
  struct Case {
    const char* name;
    const char* step;  // at which the user acts
    std::function<void(ResetEnv&)> act;
  };
  const Case cases[] = {
      {"during the touch", "waitingForTouch",
       [](ResetEnv& env) {
         // The cancel comes at 1 s and the touch at 4 s, so the key is touched only after the
         // wizard has given up.
         env.keys.key(kNewPath)->touch_after(4s);
         env.user.after(1s, [&env] { env.cancel(); });
       }},
      {"as the key comes back", "waitingForInsert",
       [](ResetEnv& env) {
         env.user.after(2s, [&env] {
           env.keys.replug(kPath, kNewPath);
           // Runs within the listing that first shows the key again. The wizard still reads the
           // key and shows the touch step before the cancel takes effect, so both cases expect the
           // same four steps.
           env.cancel();
         });
       }},
  };
  for (const Case& c : cases) {
    ResetEnv env;
    SoftKey& key = plug_used_key(env);
    behave(env);
    // Replaces the reaction from behave for this step only. In the second case its touch, 1.5 s
    // after the touch step, therefore remains.
    env.on_step[c.step] = [&env, &c] { c.act(env); };

    const auto answer = env.run(qvd::StartResetWizard{});
    ASSERT_FALSE(answer.ok()) << c.name;
    EXPECT_EQ(answer.error(), kCancelled) << c.name;
    EXPECT_EQ(env.steps(), (std::vector<std::string>{"waitingForUnplug", "waitingForInsert", "waitingForTouch", "error"}))
        << c.name;
    EXPECT_EQ(env.events.back(), step("error", kCancelled, nullptr)) << c.name;
    // Ten seconds take the clock past the 4 s and the 1.5 s touch. Running the key's due work then
    // would complete a reset still waiting inside the key, so the checks below show that none was.
    env.clock.advance(10s);
    key.run_due();
    EXPECT_FALSE(wiped(key)) << c.name;
    EXPECT_EQ(key.stored().credentials.size(), 1u) << c.name;
    EXPECT_FALSE(env.service.state().reset_wizard_active.load()) << c.name;
  }
}

TEST(ResetWizard, ACancelWhileTheKeyIsAwaitedEndsTheWaitAtItsNextPoll) {
  for (const char* waiting : {"waitingForUnplug", "waitingForInsert"}) {
    ResetEnv env;
    SoftKey& key = plug_used_key(env);
    behave(env);
    // Takes the place of the unplug or the replug, so the awaited change never happens and only
    // the cancel can end the wait early.
    env.on_step[waiting] = [&env] { env.user.after(500ms, [&env] { env.cancel(); }); };
    const auto started = env.clock.now();

    const auto answer = env.run(qvd::StartResetWizard{});
    ASSERT_FALSE(answer.ok()) << waiting;
    EXPECT_EQ(answer.error(), kCancelled) << waiting;
    EXPECT_EQ(env.steps().back(), "error");
    // Measured over the whole run on the fake clock. In the insert case it includes the second
    // before the unplug, and 5 s is still far below the sixty-second limit.
    EXPECT_LT(env.clock.now() - started, 5s) << waiting;
    EXPECT_FALSE(wiped(key)) << waiting;
  }
}

// Sixty seconds exactly still wait: a change seen by the poll at 60 s goes on to the next step
// (where the user cancels), one a millisecond later is never seen.
TEST(ResetWizard, EachWaitLastsSixtySecondsAndNoLonger) {
  struct Case {
    const char* waiting;
    std::chrono::milliseconds change_after;
    std::vector<std::string> steps;
    std::string expected;
  };
  // Each wait has a pair of cases. With 60 s the change is noticed and the cancel in the next step
  // ends the run; with 60001 ms the wait's own timeout ends it and the next step never appears.
  const Case cases[] = {
      {"waitingForUnplug", 60s, {"waitingForUnplug", "waitingForInsert", "error"}, kCancelled},
      {"waitingForUnplug", 60001ms, {"waitingForUnplug", "error"}, "タイムアウトしました（キーの取り外しが検知されませんでした）。"},
      {"waitingForInsert", 60s, {"waitingForUnplug", "waitingForInsert", "waitingForTouch", "error"}, kCancelled},
      {"waitingForInsert", 60001ms, {"waitingForUnplug", "waitingForInsert", "error"},
       "タイムアウトしました（キーの挿入が検知されませんでした）。"},
  };
  for (const Case& c : cases) {
    ResetEnv env;
    SoftKey& key = plug_used_key(env);
    env.on_step["waitingForUnplug"] = [&env] { env.keys.unplug(kPath); };
    env.on_step["waitingForInsert"] = [&env] { env.keys.replug(kPath); };
    env.on_step["waitingForTouch"] = [&env] { env.cancel(); };
    // The comparison goes through std::string because comparing two char pointers would compare
    // addresses, not text.
    const std::string next = c.waiting == std::string("waitingForUnplug") ? "waitingForInsert" : "waitingForTouch";
    // Reaching the next step proves that the change was seen. Cancelling there ends the run at
    // once, without a second wait or a reset.
    env.on_step[next] = [&env] { env.cancel(); };
    // Must come after the immediate reactions are set, as it captures the awaited one and delays
    // it. For "waitingForInsert" the unplug stays immediate and the replug comes after
    // change_after.
    env.on_step[c.waiting] = [&env, &c, change = env.on_step[c.waiting]] { env.user.after(c.change_after, change); };

    const auto answer = env.run(qvd::StartResetWizard{});
    const std::string label = std::string(c.waiting) + " " + std::to_string(c.change_after.count());
    ASSERT_FALSE(answer.ok()) << label;
    EXPECT_EQ(answer.error(), c.expected) << label;
    EXPECT_EQ(env.steps(), c.steps) << label;
    EXPECT_FALSE(wiped(key)) << label;
  }
}

struct WaitCase {
  const char* name;
  // Sets up the user's reactions before the wizard starts. A step without a reaction means that
  // the user does nothing there.
  std::function<void(ResetEnv&)> user;
  std::string expected;
  std::vector<std::string> steps;
};

class WizardWait : public ::testing::TestWithParam<WaitCase> {};
void PrintTo(const WaitCase& c, std::ostream* out) { *out << c.name; }

TEST_P(WizardWait, EndsAfterSixtySecondsWithoutTheChange) {
  const WaitCase& c = GetParam();
  ResetEnv env;
  plug_used_key(env);
  c.user(env);
  const auto answer = env.run(qvd::StartResetWizard{});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), c.expected);
  EXPECT_EQ(env.steps(), c.steps);
  // The kind tells a wait that ran out from other failures without reading the message.
  EXPECT_EQ(answer.failure().kind, qvd::FailureKind::Timeout);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WizardWait,
    ::testing::Values(
        WaitCase{"KeyNeverUnplugged", [](ResetEnv&) {}, "タイムアウトしました（キーの取り外しが検知されませんでした）。",
                 {"waitingForUnplug", "error"}},
        WaitCase{"AnotherKeyStaysPlugged",
                 [](ResetEnv& env) {
                   env.on_step["waitingForUnplug"] = [&env] {
                     env.user.after(1s, [&env] {
                       // The other key arrives in the same action in which the target leaves, so
                       // each listing still shows a security key. The expected timeout shows that
                       // the unplug wait ends only when no key is left, not when the target's path
                       // is gone.
                       env.keys.plug("/dev/hidraw9", KeyConfig::ctap20());
                       env.keys.unplug(kPath);
                     });
                   };
                 },
                 "タイムアウトしました（キーの取り外しが検知されませんでした）。", {"waitingForUnplug", "error"}},
        WaitCase{"KeyNeverPluggedBack",
                 [](ResetEnv& env) {
                   env.on_step["waitingForUnplug"] = [&env] { env.user.after(1s, [&env] { env.keys.unplug(kPath); }); };
                 },
                 "タイムアウトしました（キーの挿入が検知されませんでした）。",
                 {"waitingForUnplug", "waitingForInsert", "error"}},
        // A listing that fails tells neither that the key went nor that it came.
        WaitCase{"ListingsFailWhileTheKeyIsPlugged",
                 [](ResetEnv& env) {
                   // The key stays plugged in while listings fail. If a failure were read as an
                   // empty list, the wizard would go on to the insert step.
                   env.on_step["waitingForUnplug"] = [&env] { env.keys.fail_enumeration("enumeration failed"); };
                 },
                 "タイムアウトしました（キーの取り外しが検知されませんでした）。", {"waitingForUnplug", "error"}},
        WaitCase{"ListingsFailWhileTheKeyIsAway",
                 [](ResetEnv& env) {
                   env.on_step["waitingForUnplug"] = [&env] { env.user.after(1s, [&env] { env.keys.unplug(kPath); }); };
                   env.on_step["waitingForInsert"] = [&env] {
                     // No count is given, and the failures last through the wait: the key is back
                     // after 2 s, yet no listing shows it and the insert wait runs out.
                     env.keys.fail_enumeration("enumeration failed");
                     env.user.after(2s, [&env] { env.keys.replug(kPath); });
                   };
                 },
                 "タイムアウトしました（キーの挿入が検知されませんでした）。",
                 {"waitingForUnplug", "waitingForInsert", "error"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The wizard holds the device lock only while it reads a key or resets it, so other requests
// use the keys between its steps.
TEST(ResetWizard, HoldsNoDeviceLockWhileTheWindowShowsAStep) {
  ResetEnv env;
  plug_used_key(env);
  behave(env);
  const auto lock_free = [&env] {
    // The reactions run on the wizard's thread. A try-lock from the thread that may already hold
    // the mutex gives no dependable answer, so another thread tries it. Waiting for the result
    // also ensures that the probe has let go before the wizard continues.
    return std::async(std::launch::async, [&env] {
             std::unique_lock lock(env.service.state().device_lock, std::try_to_lock);
             return lock.owns_lock();
           }).get();
  };
  std::vector<std::string> locked_at;
  for (auto& [step, reaction] : env.on_step) {
    // Copies the step name and the old reaction before the map entry is overwritten. The wrapper
    // probes the lock first and then lets the user act, so the wizard still runs through to
    // success.
    reaction = [&, step = step, react = reaction] {
      if (!lock_free()) locked_at.push_back(step);
      react();
    };
  }

  ASSERT_TRUE(env.run(qvd::StartResetWizard{}).ok());
  EXPECT_EQ(env.steps().back(), "success");
  // The streamed part is evaluated only if the expectation fails, so front() is never called on an
  // empty vector.
  EXPECT_TRUE(locked_at.empty()) << locked_at.front();
}

TEST(ResetWizard, ACancelLeftFromBeforeDoesNotStopTheNextWizard) {
  ResetEnv env;
  SoftKey& key = plug_used_key(env);
  // Sent while no wizard runs, and still answered with success. Starting the wizard has to discard
  // it, or the first wait would end as cancelled.
  env.cancel();
  behave(env);
  const auto answer = env.run(qvd::StartResetWizard{});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_TRUE(wiped(key));
}

TEST(ResetWizard, AReinsertedKeyThatCannotBeOpenedEndsTheWizard) {
  ResetEnv env;
  plug_used_key(env);
  behave(env);
  env.on_step["waitingForInsert"] = [&env] {
    env.user.after(2s, [&env] {
      env.keys.replug(kPath, kNewPath);
      // Four refusals outlast the retries that get past the two in behave, so the wizard gives up
      // on the returned key.
      env.keys.fail_next_opens(kNewPath, 4, softkey::permission_denied_text(kNewPath));
    });
  };
  const auto answer = env.run(qvd::StartResetWizard{});
  ASSERT_FALSE(answer.ok());
  // The text is nested: the wizard's lead-in for a reinserted key, then the open failure, then the
  // system's reason. The lead-in differs from the one for a target that cannot be read at the
  // start.
  const std::string expected = "再挿入されたキーの確認に失敗しました: セキュリティキーのオープンに失敗しました: " +
                               softkey::permission_denied_text(kNewPath);
  EXPECT_EQ(answer.error(), expected);
  EXPECT_EQ(env.events.back(), step("error", expected, nullptr));
  EXPECT_FALSE(env.service.state().reset_wizard_active.load());
}

}  // namespace
