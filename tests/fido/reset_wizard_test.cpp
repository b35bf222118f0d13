// startResetWizard against software keys and a user who unplugs, replugs and touches them: the
// steps as the window hears of them, the checks that the key that came back is the one that
// left, the waits' limits and the cancel.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fido/coded_texts.hpp"
#include "reset_fixture.hpp"

namespace {

using namespace std::chrono_literals;
using fido_test::ResetEnv;
using qvd::Json;
using softkey::InfoShape;
using softkey::KeyConfig;
using softkey::SoftKey;

constexpr const char* kPath = "/dev/hidraw2";
constexpr const char* kNewPath = "/dev/hidraw6";  // the port the key is plugged back into

const std::string kCancelled = "初期化操作がキャンセルされました。";
const std::string kTouchMessage = "キーの LED が点滅しています。10秒以内にキー本体のセンサーをタッチしてください。";
const std::string kAbandoned = "\n安全のため初期化を中止しました。";

KeyConfig desk_key() {
  KeyConfig config = KeyConfig::ctap21().with_pin("1234");
  config.product = "Desk Key";
  config.serial = "DK-0042";
  return config;
}

SoftKey& plug_used_key(ResetEnv& env, const std::string& path = kPath, KeyConfig config = desk_key()) {
  SoftKey& key = env.keys.plug(path, std::move(config));
  key.add_resident_credential({.rp_id = "example.com", .user_id = {7}});
  return key;
}

bool wiped(const SoftKey& key) { return key.stored().credentials.empty() && !key.stored().pin; }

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
      env.keys.fail_next_opens(kNewPath, 2, softkey::permission_denied_text(kNewPath));
    });
  };
  env.on_step["waitingForTouch"] = [&env] { env.keys.key(kNewPath)->touch_after(1500ms); };
}

Json step(const char* name, const std::string& message, const Json& target) {
  return Json{{"step", name}, {"message", message}, {"targetDeviceName", target}};
}

TEST(ResetWizard, UnplugReplugAndTouchResetTheKeyWithEveryStepReported) {
  ResetEnv env;
  SoftKey& key = plug_used_key(env);
  behave(env);
  bool quiet_while_running = false;
  env.on_step["waitingForInsert"] = [&, insert = env.on_step["waitingForInsert"]] {
    quiet_while_running = polls_quiet(env);
    insert();
  };

  const auto answer = env.run(qvd::StartResetWizard{});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_EQ(*answer, Json(nullptr));
  ASSERT_EQ(env.events.size(), 4u);
  EXPECT_EQ(env.events[0].dump(),
            R"({"step":"waitingForUnplug","message":"セキュリティキー（Desk Key）を PC から取り外してください。",)"
            R"("targetDeviceName":"Desk Key"})");
  EXPECT_EQ(env.events[1], step("waitingForInsert", "同じセキュリティキー（Desk Key）を USB ポートに再挿入してください。",
                                "Desk Key"));
  EXPECT_EQ(env.events[2], step("waitingForTouch", kTouchMessage, "Desk Key"));
  EXPECT_EQ(env.events[3], step("success", "セキュリティキーの初期化が完了しました。", nullptr));
  EXPECT_TRUE(wiped(key));
  EXPECT_TRUE(quiet_while_running);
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
  EXPECT_EQ(env.events, (std::vector<Json>{step("error", expected, nullptr)}));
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
    c.arrange(env, plug_used_key(env));
    const auto answer = env.run(qvd::StartResetWizard{});
    const std::string expected = "初期化対象キーの確認に失敗しました: " + c.reason;
    ASSERT_FALSE(answer.ok()) << c.name;
    EXPECT_EQ(answer.error(), expected) << c.name;
    EXPECT_EQ(env.events, (std::vector<Json>{step("error", expected, nullptr)})) << c.name;
    EXPECT_FALSE(env.service.state().reset_wizard_active.load()) << c.name;
  }
}

TEST(ResetWizard, AKeyPoweredUpMoreThanTenSecondsAgoIsToldToStartAgain) {
  ResetEnv env;
  SoftKey& key = plug_used_key(env);
  behave(env);
  env.on_step["waitingForInsert"] = [&env] {
    env.user.after(2s, [&env] {
      env.keys.replug(kPath, kNewPath);
      env.keys.fail_enumeration("enumeration failed", 80);
    });
  };

  const auto answer = env.run(qvd::StartResetWizard{});
  const std::string expected =
      "セキュリティキーの初期化は、PCに挿入してから10秒以内に実行する必要があります。再度手順をやり直してください。";
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), expected);
  EXPECT_EQ(env.steps(), (std::vector<std::string>{"waitingForUnplug", "waitingForInsert", "waitingForTouch", "error"}));
  EXPECT_EQ(env.events.back(), step("error", expected, nullptr));
  EXPECT_FALSE(wiped(key));
}

TEST(ResetWizard, ACancelDuringTheTouchLeavesTheKeyIntactEvenWhenTouchedLater) {
  ResetEnv env;
  SoftKey& key = plug_used_key(env);
  behave(env);
  env.on_step["waitingForTouch"] = [&env] {
    env.keys.key(kNewPath)->touch_after(4s);
    env.user.after(1s, [&env] { env.cancel(); });
  };

  const auto answer = env.run(qvd::StartResetWizard{});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), kCancelled);
  EXPECT_EQ(env.events.back(), step("error", kCancelled, nullptr));
  env.clock.advance(10s);
  key.run_due();
  EXPECT_FALSE(wiped(key));
  EXPECT_EQ(key.stored().credentials.size(), 1u);
  EXPECT_FALSE(env.service.state().reset_wizard_active.load());
}

TEST(ResetWizard, ACancelWhileTheKeyIsAwaitedEndsTheWaitAtItsNextPoll) {
  for (const char* waiting : {"waitingForUnplug", "waitingForInsert"}) {
    ResetEnv env;
    SoftKey& key = plug_used_key(env);
    behave(env);
    env.on_step[waiting] = [&env] { env.user.after(500ms, [&env] { env.cancel(); }); };
    const auto started = env.clock.now();

    const auto answer = env.run(qvd::StartResetWizard{});
    ASSERT_FALSE(answer.ok()) << waiting;
    EXPECT_EQ(answer.error(), kCancelled) << waiting;
    EXPECT_EQ(env.steps().back(), "error");
    EXPECT_LT(env.clock.now() - started, 5s) << waiting;
    EXPECT_FALSE(wiped(key)) << waiting;
  }
}

struct WaitCase {
  const char* name;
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
                   env.on_step["waitingForUnplug"] = [&env] { env.keys.fail_enumeration("enumeration failed"); };
                 },
                 "タイムアウトしました（キーの取り外しが検知されませんでした）。", {"waitingForUnplug", "error"}},
        WaitCase{"ListingsFailWhileTheKeyIsAway",
                 [](ResetEnv& env) {
                   env.on_step["waitingForUnplug"] = [&env] { env.user.after(1s, [&env] { env.keys.unplug(kPath); }); };
                   env.on_step["waitingForInsert"] = [&env] {
                     env.keys.fail_enumeration("enumeration failed");
                     env.user.after(2s, [&env] { env.keys.replug(kPath); });
                   };
                 },
                 "タイムアウトしました（キーの挿入が検知されませんでした）。",
                 {"waitingForUnplug", "waitingForInsert", "error"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct InsertedKeyCase {
  const char* name;
  std::function<KeyConfig()> inserted;  // the key the user plugs in
  std::string expected;                 // empty: the same key, reset
};

class InsertedKey : public ::testing::TestWithParam<InsertedKeyCase> {};
void PrintTo(const InsertedKeyCase& c, std::ostream* out) { *out << c.name; }

TEST_P(InsertedKey, IsResetOnlyWhenItIsTheKeyThatLeft) {
  const InsertedKeyCase& c = GetParam();
  ResetEnv env;
  plug_used_key(env);
  SoftKey* inserted = nullptr;
  env.on_step["waitingForUnplug"] = [&env] { env.user.after(1s, [&env] { env.keys.unplug(kPath); }); };
  env.on_step["waitingForInsert"] = [&] { env.user.after(1s, [&] { inserted = &env.keys.plug(kNewPath, c.inserted()); }); };
  env.on_step["waitingForTouch"] = [&] { inserted->touch(); };

  const auto answer = env.run(qvd::StartResetWizard{});
  if (c.expected.empty()) {
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(env.steps().back(), "success");
    return;
  }
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), c.expected);
  EXPECT_EQ(env.steps(), (std::vector<std::string>{"waitingForUnplug", "waitingForInsert", "error"}));
  for (const auto& request : inserted->ctap_log()) EXPECT_NE(request.command, softkey::kCtapReset);
}

KeyConfig with_info(KeyConfig config, const std::function<void(InfoShape&)>& change) {
  change(std::get<InfoShape>(config.info));
  return config;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InsertedKey,
    ::testing::Values(
        InsertedKeyCase{"SameModelAndSerial", [] { return desk_key(); }, ""},
        InsertedKeyCase{"SerialWithBlanksAround",
                        [] {
                          KeyConfig config = desk_key();
                          config.serial = "  DK-0042\t";
                          return config;
                        },
                        ""},
        InsertedKeyCase{"NoSerialListed",
                        [] {
                          KeyConfig config = desk_key();
                          config.serial = "";
                          return config;
                        },
                        ""},
        InsertedKeyCase{"OtherProduct",
                        [] {
                          KeyConfig config = desk_key();
                          config.product = "";
                          config.vendor_id = 0x20a0;
                          config.product_id = 0x42b1;
                          return config;
                        },
                        "初期化対象とは異なるセキュリティキーが挿入されました。\n・対象キー: Desk Key\n"
                        "・挿入されたキー: FIDO Security Key (20a0:42b1)" + kAbandoned},
        InsertedKeyCase{"OtherModelUnderTheSameIds",
                        [] { return with_info(desk_key(), [](InfoShape& info) { info.aaguid[15] ^= 0x01; }); },
                        "初期化対象とは異なるモデルのセキュリティキーが挿入されました（AAGUIDが一致しません）。" +
                            kAbandoned},
        InsertedKeyCase{"SameModelOtherSerial",
                        [] {
                          KeyConfig config = desk_key();
                          config.serial = "DK-0043";
                          return config;
                        },
                        "シリアル番号が一致しません。\n・対象キーのシリアル: DK-0042\n・挿入されたキーのシリアル: DK-0043" +
                            kAbandoned},
        InsertedKeyCase{"OtherVersions",
                        [] { return with_info(desk_key(), [](InfoShape& info) { info.versions = {"FIDO_2_1", "FIDO_2_0"}; }); },
                        "キーの対応プロトコルバージョンが一致しません。" + kAbandoned},
        InsertedKeyCase{"WithoutAPin",
                        [] {
                          KeyConfig config = KeyConfig::ctap21();
                          config.product = "Desk Key";
                          config.serial = "";
                          return config;
                        },
                        "キーのセキュリティ設定（PIN設定状態）が初期化対象と一致しません。" + kAbandoned}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResetWizard, AReinsertedKeyThatCannotBeOpenedEndsTheWizard) {
  ResetEnv env;
  plug_used_key(env);
  behave(env);
  env.on_step["waitingForInsert"] = [&env] {
    env.user.after(2s, [&env] {
      env.keys.replug(kPath, kNewPath);
      env.keys.fail_next_opens(kNewPath, 4, softkey::permission_denied_text(kNewPath));
    });
  };
  const auto answer = env.run(qvd::StartResetWizard{});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "再挿入されたキーの確認に失敗しました: セキュリティキーのオープンに失敗しました: " +
                                softkey::permission_denied_text(kNewPath));
}

}  // namespace
