// resetDevice against software keys: the exchange on the wire, how each way the key answers
// (or does not) is told, and the cancel that leaves no touch able to wipe the key afterwards.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fido/coded_texts.hpp"
#include "fido/messages.hpp"
#include "reset_fixture.hpp"

namespace {

using namespace std::chrono_literals;
using fido_test::ResetEnv;
using fido_test::wiped;
using softkey::KeyConfig;
using softkey::ReplyFault;
using softkey::SoftKey;

constexpr const char* kPath = "/dev/hidraw3";

const std::string kOpenFailed = "セキュリティキーのオープンに失敗しました。";
const std::string kCancelled = "初期化操作がキャンセルされました。";
const std::string kDenied = "初期化操作が拒否またはキャンセルされました。";
const std::string kTouchTimedOut = "キーのタッチが確認できず、タイムアウトしました。";
const std::string kTooLate =
    "セキュリティキーの初期化は、PCに挿入してから10秒以内に実行する必要があります。再度手順をやり直してください。";

SoftKey& plug_used_key(ResetEnv& env, const std::string& path = kPath, KeyConfig config = KeyConfig::ctap21()) {
  return fido_test::plug_key_with_passkey(env, path, config.with_pin("1234"));
}

bool received_cancel(const SoftKey& key) {
  const auto& messages = key.messages();
  return std::any_of(messages.begin(), messages.end(),
                     [](const softkey::ReceivedMessage& message) { return message.command == softkey::kCmdCancel; });
}

struct PlainResetCase {
  const char* name;
  std::function<void(ResetEnv&, SoftKey&)> arrange;  // after the key is plugged, before the request
  std::string expected;                               // empty: success
};

class PlainReset : public ::testing::TestWithParam<PlainResetCase> {};
void PrintTo(const PlainResetCase& c, std::ostream* out) { *out << c.name; }

TEST_P(PlainReset, AnswersAsTheKeyAndTheUserDecide) {
  const PlainResetCase& c = GetParam();
  ResetEnv env;
  SoftKey& key = plug_used_key(env);
  c.arrange(env, key);

  const auto answer = env.run(qvd::ResetDevice{});
  // The arrangement may have plugged another key in the first one's place.
  const SoftKey* plugged = env.keys.key(kPath);
  if (c.expected.empty()) {
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_EQ(*answer, qvd::Json(nullptr));
  } else {
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), c.expected);
  }
  if (plugged != nullptr) {
    EXPECT_EQ(wiped(*plugged), c.expected.empty());
    EXPECT_FALSE(received_cancel(*plugged)) << "the key answered: nothing to cancel";
  }
  EXPECT_TRUE(env.events.empty()) << "only the wizard reports steps";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PlainReset,
    ::testing::Values(
        PlainResetCase{"TouchedWhileItWaits", [](ResetEnv&, SoftKey& key) { key.touch_after(1500ms); }, ""},
        PlainResetCase{"Denied", [](ResetEnv&, SoftKey& key) { key.deny_after(800ms); }, kDenied},
        PlainResetCase{"KeysOwnTouchTimeout",
                       [](ResetEnv& env, SoftKey&) {
                         env.keys.unplug(kPath);
                         KeyConfig config = KeyConfig::ctap21();
                         config.touch_timeout = 20s;
                         plug_used_key(env, kPath, config);
                       },
                       kTouchTimedOut},
        PlainResetCase{"PluggedInMoreThanTenSecondsAgo",
                       [](ResetEnv& env, SoftKey& key) {
                         env.clock.advance(10001ms);
                         key.touch();
                       },
                       kTooLate},
        PlainResetCase{"AnotherStatus",
                       [](ResetEnv&, SoftKey& key) {
                         key.ctap().set(softkey::kCtapReset, [](auto) { return std::vector<std::uint8_t>{0x3E}; });
                       },
                       "初期化中にエラーが発生しました (CTAP2 エラーコード: 0x3E)"},
        PlainResetCase{"UnpluggedWhileItWaits",
                       [](ResetEnv& env, SoftKey&) { env.user.after(700ms, [&env] { env.keys.unplug(kPath); }); },
                       "デバイス応答の読み取りに失敗しました: No such device"},
        PlainResetCase{"OpenRefusedThreeTimesWhileUdevGrantsAccess",
                       [](ResetEnv& env, SoftKey& key) {
                         env.keys.fail_next_opens(kPath, 3, softkey::permission_denied_text(kPath));
                         key.touch_after(1s);
                       },
                       ""},
        PlainResetCase{"OpenRefusedFourTimes",
                       [](ResetEnv& env, SoftKey& key) {
                         env.keys.fail_next_opens(kPath, 4, softkey::permission_denied_text(kPath));
                         key.touch();
                       },
                       kOpenFailed},
        PlainResetCase{"AnotherProgramAllocatesAChannelMeanwhile",
                       [](ResetEnv&, SoftKey& key) {
                         key.inject(ReplyFault::other_nonce_init_replies(3));
                         key.inject(ReplyFault::foreign_init_packets(4, softkey::kCmdCbor));
                         key.touch_after(1s);
                       },
                       ""},
        PlainResetCase{"InitUnanswered",
                       [](ResetEnv&, SoftKey& key) { key.inject(ReplyFault::silence(softkey::kCmdInit)); },
                       "CTAPHID_INIT 応答パケットが短すぎます。"},
        // A status read at the wrong place in a 65-byte read would not be the denial.
        PlainResetCase{"DeniedOnAKeyWhoseReadsCarryAReportId",
                       [](ResetEnv& env, SoftKey&) {
                         env.keys.unplug(kPath);
                         KeyConfig config = KeyConfig::ctap21();
                         config.reads_with_report_id = true;
                         plug_used_key(env, kPath, config).deny_after(800ms);
                       },
                       kDenied},
        PlainResetCase{"AStaleCancelIsForgotten",
                       [](ResetEnv& env, SoftKey& key) {
                         env.cancel();
                         key.touch_after(1s);
                       },
                       ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The key goes away at each point of the exchange; every failure names the HID error.
TEST(PlainReset, TransportFailuresNameTheirStep) {
  struct Case {
    const char* name;
    std::function<void(ResetEnv&)> arrange;
    std::string expected;
  };
  const Case cases[] = {
      {"listing for a key without a text path",
       [](ResetEnv& env) {
         env.user.before_listing = [&env](int listings) {
           if (listings == 1) env.keys.fail_enumeration("hid gone", 1);
         };
       },
       "HID API の初期化に失敗しました: hid gone"},
      {"INIT written", [](ResetEnv& env) { env.user.before_write = [&env](int) { env.keys.unplug("/dev/hidraw\xff"); }; },
       "CTAPHID_INIT 送信エラー: No such device"},
      {"INIT reply read", [](ResetEnv& env) { env.keys.unplug_after_reports("/dev/hidraw\xff", 1); },
       "CTAPHID_INIT 応答受信エラー: No such device"},
      {"reset written",
       [](ResetEnv& env) {
         env.user.before_write = [&env](int reports) {
           if (reports == 1) env.keys.unplug("/dev/hidraw\xff");
         };
       },
       "リセットコマンド送信エラー: No such device"},
  };
  for (const Case& c : cases) {
    ResetEnv env;
    plug_used_key(env, "/dev/hidraw\xff").touch();
    c.arrange(env);
    const auto answer = env.run(qvd::ResetDevice{});
    ASSERT_FALSE(answer.ok()) << c.name;
    EXPECT_EQ(answer.error(), c.expected) << c.name;
  }
}

// Reads too short to hold a status byte come between the key's keep-alives: each starts like
// the key's answer on the reset's channel, and none may be taken for a success.
TEST(PlainReset, AReadTooShortForAStatusIsPassedOver) {
  for (const std::size_t length : {1u, 6u, 7u}) {
    ResetEnv env;
    SoftKey& key = plug_used_key(env);
    key.deny_after(800ms);
    std::optional<std::vector<std::uint8_t>> fragment;
    int strays = 5;
    env.user.interject_read = [&](std::span<const std::uint8_t> last) -> std::optional<std::vector<std::uint8_t>> {
      // The INIT reply names the reset's channel; a CBOR answer there starts with it.
      if (!fragment && last.size() >= 19 && last[4] == softkey::kCmdInit) {
        fragment.emplace(last.begin() + 15, last.begin() + 19);
        fragment->insert(fragment->end(), {softkey::kCmdCbor, 0x00, 0x01});
        fragment->resize(length);
      }
      if (!fragment || strays == 0) return std::nullopt;
      --strays;
      return fragment;
    };

    const auto answer = env.run(qvd::ResetDevice{});
    ASSERT_FALSE(answer.ok()) << length;
    EXPECT_EQ(answer.error(), kDenied) << length;
    EXPECT_EQ(strays, 0) << length;
    EXPECT_FALSE(wiped(key)) << length;
  }
}

TEST(PlainReset, SendsOneAuthenticatorResetOnAChannelOfItsOwn) {
  ResetEnv env;
  SoftKey& key = plug_used_key(env);
  key.touch();
  ASSERT_TRUE(env.run(qvd::ResetDevice{}).ok());
  ASSERT_EQ(key.messages().size(), 2u);
  EXPECT_EQ(key.messages()[0].command, softkey::kCmdInit);
  EXPECT_EQ(key.messages()[0].payload[6] >> 4, 4) << "the nonce is the start of a version-4 UUID";
  EXPECT_EQ(key.messages()[1].command, softkey::kCmdCbor);
  EXPECT_EQ(key.messages()[1].payload, std::vector<std::uint8_t>{0x07});
  EXPECT_NE(key.messages()[1].cid, softkey::kBroadcastCid);
  EXPECT_EQ(env.keys.open_handles(kPath), 0) << "closed again";
}

TEST(PlainReset, NeedsExactlyOneKey) {
  ResetEnv env;
  auto none = env.run(qvd::ResetDevice{});
  ASSERT_FALSE(none.ok());
  EXPECT_EQ(none.error(), qvd::fido::kNoKeyConnected);

  SoftKey& first = plug_used_key(env);
  SoftKey& second = plug_used_key(env, "/dev/hidraw4");
  first.touch();
  second.touch();
  auto two = env.run(qvd::ResetDevice{});
  ASSERT_FALSE(two.ok());
  EXPECT_EQ(two.error(), qvd::fido::kMultipleDevices);
  EXPECT_TRUE(first.messages().empty());
  EXPECT_TRUE(second.messages().empty());
}

TEST(PlainReset, AKeyWhosePathIsNotTextIsFoundByItsIds) {
  ResetEnv env;
  SoftKey& key = plug_used_key(env, "/dev/hidraw\xff");
  key.touch();
  const auto answer = env.run(qvd::ResetDevice{});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_TRUE(wiped(key));
}

TEST(PlainReset, AKeyThatSpeaksOnlyU2fAnswersWithACtaphidError) {
  ResetEnv env;
  env.keys.plug(kPath, KeyConfig::u2f_only());
  const auto answer = env.run(qvd::ResetDevice{});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), "CTAPHID 通信エラー (エラーコード: 0x01)");
}

// The key is still waiting when the exchange stops: without CTAPHID_CANCEL a later touch would
// wipe it while the program says the reset did not happen.
TEST(PlainReset, ACancelEndsTheKeysWaitSoThatALateTouchWipesNothing) {
  ResetEnv env;
  SoftKey& key = plug_used_key(env);
  key.touch_after(3s);
  env.user.after(1s, [&env] { env.cancel(); });

  const auto answer = env.run(qvd::ResetDevice{});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), kCancelled);
  EXPECT_TRUE(received_cancel(key));
  env.clock.advance(5s);
  key.run_due();
  EXPECT_FALSE(wiped(key));
  EXPECT_EQ(key.stored().credentials.size(), 1u);
}

TEST(PlainReset, NoAnswerWithinThreeHundredReadsIsATimeoutAndTheKeysWaitIsCancelled) {
  ResetEnv env;
  KeyConfig patient = KeyConfig::ctap21();
  patient.touch_timeout = 60s;
  SoftKey& key = plug_used_key(env, kPath, patient);
  key.touch_after(45s);
  const auto started = env.clock.now();

  const auto answer = env.run(qvd::ResetDevice{});
  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error(), kTouchTimedOut);
  EXPECT_EQ(answer.failure().kind, qvd::FailureKind::Timeout);
  EXPECT_GE(env.clock.now() - started, 30s);
  EXPECT_LT(env.clock.now() - started, 32s);
  EXPECT_TRUE(received_cancel(key));
  env.clock.advance(20s);
  key.run_due();
  EXPECT_FALSE(wiped(key));
}

// The user touched the key just as the cancel came: the key had completed the reset, and saying
// "cancelled" would hide that the key is now empty.
TEST(PlainReset, ACancelThatCrossesACompletedResetReportsTheSuccess) {
  ResetEnv env;
  SoftKey& key = plug_used_key(env);
  env.user.after(1s, [&] {
    key.touch();
    env.cancel();
  });

  const auto answer = env.run(qvd::ResetDevice{});
  ASSERT_TRUE(answer.ok()) << answer.error();
  EXPECT_TRUE(received_cancel(key));
  EXPECT_TRUE(wiped(key));
}

}  // namespace
