// Every failure the core's producers write, made by the producers themselves, through every rule
// the product states over failure texts and through the touch time-out decision. The lists that
// catch a failure are written out with their answers; every other list must answer its fallback,
// so a needle that drifts away from what a producer writes, or catches what it should not, shows
// here. Whatever a list answers, the failure's kind and status stay.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ctap2/authenticator_info.hpp"
#include "ctap2/client.hpp"
#include "ctap2/client_pin.hpp"
#include "ctaphid/connection.hpp"
#include "ctaphid/reply_packets.hpp"
#include "ctaphid/scripted_device.hpp"
#include "ctaphid/transaction.hpp"
#include "fido/backup_failures.hpp"
#include "fido/coded_texts.hpp"
#include "fido/fingerprint_failures.hpp"
#include "fido/hex_text.hpp"
#include "fido/identification_failures.hpp"
#include "fido/passkey_failures.hpp"
#include "fido/playground_failures.hpp"
#include "fido/response_status.hpp"
#include "fido/touch_timeout.hpp"
#include "softkey/ctap_reply.hpp"
#include "softkey/soft_hid_backend.hpp"
#include "u2f/authentication.hpp"
#include "u2f/registration.hpp"
#include "u2f/scripted_u2f_key.hpp"
#include "u2f/version.hpp"

namespace qvd::fido {
namespace {

using namespace std::chrono_literals;
using K = AnswerKind;
using ctaphid_test::Bytes;
using ctaphid_test::ScriptedDevice;

// What a list answers: for Text the whole answer, for LeadIn the words before the failure text.
struct Expected {
  AnswerKind kind;
  std::string_view text = {};
};

struct Column {
  const char* name;
  const RuleList* list;
  Expected fallback;
};

const Column kColumns[] = {
    {"identification", &kIdentificationRules, {K::LeadIn, "キー照合に失敗しました (キーをタッチしてください): "}},
    {"relying parties", &kRelyingPartyListingRules, {K::LeadIn, "RP 一覧の取得に失敗しました: "}},
    {"rp credentials", &kRelyingPartyCredentialsRules, {K::Unchanged}},
    {"passkey count", &kPasskeyCountRules, {K::LeadIn, "パスキー情報の取得に失敗しました: "}},
    {"fingerprints", &kFingerprintListingRules, {K::TryOtherCommand}},
    {"fingerprints retry", &kFingerprintListingRetryRules, {K::LeadIn, "登録済み指紋一覧の取得に失敗しました: "}},
    {"playground", &kPlaygroundRules, {K::Unchanged}},
    {"playground discoverable", &kPlaygroundDiscoverableAuthenticationRules, {K::Unchanged}},
    {"backup secret", &kBackupSecretRules, {K::LeadIn, "バックアップ用暗号鍵の作成に失敗しました: "}},
    {"restore secret", &kRestoreSecretRules, {K::LeadIn, "復号鍵の導出に失敗しました: "}},
};

constexpr std::string_view kTouchTimeout = "USER_ACTION_TIMEOUT: キーのタッチ待機時間がタイムアウトしました。";

// A list whose rules catch a failure, and its answer.
struct Catch {
  const RuleList* list;
  Expected answer;
};

struct Row {
  std::string producer;
  Failure failure;                       // as the producer made it
  std::optional<std::string_view> text;  // what it must say; absent where the table does not spell it out
  FailureKind kind = FailureKind::Other;
  std::optional<std::uint8_t> status;
  std::vector<Catch> catches;  // every list not named here answers its fallback
};

// A status as the CTAP2 client and format_ctap_response_status write it, and the lists that
// catch it (the same for both forms). Statuses not listed are caught by no list.
struct StatusCatches {
  std::uint8_t status;
  std::string_view client_text;
  std::string_view response_text;
  std::vector<Catch> catches;
};

const Expected kFingerprintLeadInAnswer{K::LeadIn, "登録済み指紋一覧の取得に失敗しました: "};
const Expected kDeniedAnswer{K::Text, "OPERATION_DENIED: セキュリティキーにより操作が拒否されました。"};
const Expected kBackupPinRequiredAnswer{K::Text, "PIN_REQUIRED: バックアップ用暗号鍵の作成には PIN の入力が必要です。"};
const Expected kRestorePinRequiredAnswer{K::Text, "PIN_REQUIRED: 復号鍵の取得には PIN の入力が必要です。"};
const Expected kNoCredentialsAnswer{
    K::Text, "NO_CREDENTIALS: 暗号化に使用したセキュリティキーとは異なるキーが接続されているか、初期化されています。"};

std::vector<Catch> in_both_playground_lists(std::string_view text) {
  return {{&kPlaygroundRules, {K::Text, text}}, {&kPlaygroundDiscoverableAuthenticationRules, {K::Text, text}}};
}

std::vector<Catch> joined(std::vector<Catch> first, const std::vector<Catch>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

const std::vector<StatusCatches> kStatusCatches = {
      {0x19, "0x19 CTAP2_ERR_CREDENTIAL_EXCLUDED", "response_status err = 0x19 CTAP2_ERR_CREDENTIAL_EXCLUDED",
       in_both_playground_lists("PLAYGROUND_EXCLUDED: このキーは同じユーザー名で既に登録されています。")},
      {0x27, "0x27 CTAP2_ERR_OPERATION_DENIED", "response_status err = 0x27 CTAP2_ERR_OPERATION_DENIED",
       {{&kIdentificationRules,
         {K::Text, "OPERATION_DENIED: セキュリティキーにより操作が拒否されました。指紋の照合またはPINをご確認ください。"}},
        {&kBackupSecretRules, kDeniedAnswer},
        {&kRestoreSecretRules, kDeniedAnswer}}},
      {0x2C, "0x2C CTAP2_ERR_INVALID_OPTION", "response_status err = 0x2C CTAP2_ERR_INVALID_OPTION",
       {{&kFingerprintListingRules, {K::NothingStored}}, {&kFingerprintListingRetryRules, {K::NothingStored}}}},
      {0x2E, "0x2E CTAP2_ERR_NO_CREDENTIALS", "response_status err = 0x2E",
       {{&kRelyingPartyListingRules, {K::NothingStored}},
        {&kRelyingPartyCredentialsRules, {K::NothingStored}},
        {&kPasskeyCountRules, {K::NothingStored}},
        {&kFingerprintListingRules, {K::NothingStored}},
        {&kFingerprintListingRetryRules, {K::NothingStored}},
        {&kPlaygroundDiscoverableAuthenticationRules,
         {K::Text, "PLAYGROUND_NO_PASSKEY: このキーにはプレイグラウンドのパスキーが保存されていません。"}},
        {&kRestoreSecretRules, kNoCredentialsAnswer}}},
      {0x31, "0x31 CTAP2_ERR_PIN_INVALID", "response_status err = 0x31 CTAP2_ERR_PIN_INVALID",
       joined({{&kFingerprintListingRules, kFingerprintLeadInAnswer}},
              in_both_playground_lists("PIN_INVALID: PINが正しくありません。"))},
      {0x32, "0x32 CTAP2_ERR_PIN_BLOCKED", "response_status err = 0x32 CTAP2_ERR_PIN_BLOCKED",
       joined({{&kFingerprintListingRules, kFingerprintLeadInAnswer}},
              in_both_playground_lists("PIN_BLOCKED: PINがロックされました。"))},
      {0x34, "0x34 CTAP2_ERR_PIN_AUTH_BLOCKED", "response_status err = 0x34 CTAP2_ERR_PIN_AUTH_BLOCKED",
       {{&kFingerprintListingRules, kFingerprintLeadInAnswer}}},
      {0x36, "0x36 CTAP2_ERR_PIN_REQUIRED", "response_status err = 0x36 CTAP2_ERR_PIN_REQUIRED",
       joined({{&kIdentificationRules, {K::Text, "PIN_REQUIRED: キーの照合にはPINの入力が必要です。"}},
               {&kBackupSecretRules, kBackupPinRequiredAnswer},
               {&kRestoreSecretRules, kRestorePinRequiredAnswer}},
              in_both_playground_lists("PIN_REQUIRED: この操作にはPINの入力が必要です。"))},
      {0x3C, "0x3C CTAP2_ERR_UV_BLOCKED", "response_status err = 0x3C CTAP2_ERR_UV_BLOCKED",
       {{&kIdentificationRules,
         {K::Text, "UV_BLOCKED: 生体認証が一時的にロックされました。PINによる認証をお試しください。"}}}},
      {0x3F, "0x3F CTAP2_ERR_UV_INVALID", "response_status err = 0x3F CTAP2_ERR_UV_INVALID",
       {{&kIdentificationRules,
         {K::Text,
          "UV_INVALID: 指紋の照合に失敗しました。登録済みの指でセンサーを約1秒間しっかりとタッチしてください。"}}}},
      // Next to statuses the rules name, and caught by none.
      {0x01, "0x01 CTAP1_ERR_INVALID_COMMAND", "response_status err = 0x01", {}},
      {0x2D, "0x2D CTAP2_ERR_KEEPALIVE_CANCEL", "response_status err = 0x2D", {}},
      {0x2F, "0x2F CTAP2_ERR_USER_ACTION_TIMEOUT", "response_status err = 0x2F CTAP2_ERR_USER_ACTION_TIMEOUT", {}},
      {0x33, "0x33 CTAP2_ERR_PIN_AUTH_INVALID", "response_status err = 0x33 CTAP2_ERR_PIN_AUTH_INVALID", {}},
      {0x3A, "0x3A CTAP2_ERR_ACTION_TIMEOUT", "response_status err = 0x3A CTAP2_ERR_ACTION_TIMEOUT", {}},
};

// The CTAP2 client on a software key whose probe command answers the reply set last.
class ProbedKey {
 public:
  static constexpr std::uint8_t kProbeCommand = 0x0B;

  ProbedKey() {
    hid_.plug(kPath, softkey::KeyConfig::ctap21()).ctap().set(kProbeCommand, [this](auto) { return reply_; });
    auto opened = ctap2::Device::open(hid_, clock_, kPath, {});
    EXPECT_TRUE(opened.ok()) << opened.error();
    if (opened) device_.emplace(std::move(*opened));
  }

  Failure failure_for(std::vector<std::uint8_t> reply) {
    reply_ = std::move(reply);
    auto answer = device_->call(kProbeCommand, std::nullopt);
    EXPECT_FALSE(answer.ok());
    return answer ? Failure{} : answer.failure();
  }

 private:
  static constexpr const char* kPath = "/dev/hidraw0";
  softkey::FakeClock clock_;
  softkey::SoftHidBackend hid_{clock_};
  std::optional<ctap2::Device> device_;
  std::vector<std::uint8_t> reply_;
};

std::vector<Row> status_rows() {
  ProbedKey key;
  std::vector<Row> rows;
  for (int value = 0x01; value <= 0xFF; ++value) {
    const auto status = static_cast<std::uint8_t>(value);
    Row client{"CTAP2 client, status " + std::to_string(value), key.failure_for({status}), std::nullopt,
               FailureKind::KeyStatus, status};
    Row response{"format_ctap_response_status, status " + std::to_string(value), response_status_failure(status),
                 std::nullopt, FailureKind::KeyStatus, status};
    for (const StatusCatches& listed : kStatusCatches) {
      if (listed.status != status) continue;
      client.text = listed.client_text;
      response.text = listed.response_text;
      client.catches = response.catches = listed.catches;
    }
    rows.push_back(std::move(client));
    rows.push_back(std::move(response));
  }
  return rows;
}

constexpr ctaphid::ChannelId kCid{0x01, 0x02, 0x03, 0x04};

Failure transport_failure(const std::function<void(ScriptedDevice&)>& script, std::size_t message_size = 1) {
  softkey::FakeClock clock;
  ScriptedDevice device(clock);
  script(device);
  const Bytes message(message_size, ctap2::kCmdGetInfo);
  return ctaphid::ctaphid_transact(device, clock, kCid, ctaphid::kCmdCbor, message, 5s).failure();
}

template <class Exchange>
Failure connection_failure(const Bytes& reply_packet, Exchange exchange) {
  softkey::FakeClock clock;
  auto device = std::make_unique<ScriptedDevice>(clock);
  device->deliver(reply_packet);
  ctaphid::Connection connection{.device = std::move(device), .clock = &clock, .cid = kCid};
  return exchange(connection).failure();
}

std::vector<Row> transport_rows() {
  using namespace ctaphid_test;
  const auto reply_begun = [](ScriptedDevice& device) { device.deliver(init_packet(kCid, ctaphid::kCmdCbor, 100)); };
  return {
      {"transport, no reply", transport_failure([](ScriptedDevice&) {}), "応答がタイムアウトしました。",
       FailureKind::Timeout},
      {"transport, reply cut short", transport_failure(reply_begun), "継続パケットの受信がタイムアウトしました。",
       FailureKind::Timeout},
      {"transport, CTAPHID_ERROR",
       transport_failure([](ScriptedDevice& d) { d.deliver(init_packet(kCid, ctaphid::kCmdError, 1, Bytes{0x06})); }),
       "CTAPHID 通信エラー: 0x06"},
      {"transport, another command",
       transport_failure([](ScriptedDevice& d) { d.deliver(init_packet(kCid, ctaphid::kCmdMsg, 1)); }),
       "予期せぬ CTAPHID コマンドを受信しました: 0x83"},
      {"transport, out of sequence",
       transport_failure([&](ScriptedDevice& d) { reply_begun(d);
         d.deliver(continuation_packet(kCid, 1)); }),
       "継続パケットの順序が不正です。"},
      {"transport, read fails", transport_failure([](ScriptedDevice& d) { d.fail_read("No such device"); }),
       "パケット受信失敗: No such device"},
      {"transport, read fails within the reply",
       transport_failure([&](ScriptedDevice& d) { reply_begun(d);
         d.fail_read("No such device"); }),
       "継続パケット受信失敗: No such device"},
      {"transport, write fails", transport_failure([](ScriptedDevice& d) { d.fail_write(0, "No such device"); }),
       "パケット送信失敗: No such device"},
      {"transport, message too long", transport_failure([](ScriptedDevice&) {}, 7610),
       "送信メッセージが大きすぎます (最大 7609 バイト)。"},
      {"connection, empty CTAP2 reply",
       connection_failure(init_packet(kCid, ctaphid::kCmdCbor, 0),
                          [&](ctaphid::Connection& c) { return ctaphid::ctaphid_cbor(c, Bytes{0x04}); }),
       "CTAP2 の応答が空でした。"},
      {"connection, short INIT reply",
       connection_failure(init_packet(ctaphid::kBroadcastChannel, ctaphid::kCmdInit, 8),
                          [](ctaphid::Connection& c) { return ctaphid::ctaphid_init(c); }),
       "CTAPHID_INIT の応答が短すぎます。"},
  };
}

std::vector<Row> u2f_rows() {
  using u2f_test::Answer;
  using u2f_test::ScriptedConnection;
  const u2f::Parameter application{};
  const Bytes handle{0x01, 0x02, 0x03};
  const auto registration = [&](std::vector<Answer> answers) {
    ScriptedConnection key(std::move(answers));
    return u2f::u2f_register(key.connection, application).failure();
  };
  const auto version = [](std::vector<Answer> answers) {
    ScriptedConnection key(std::move(answers));
    return u2f::u2f_version(key.connection).failure();
  };
  ScriptedConnection authenticating({Answer{{}, 0x6F00}});
  return {
      {"U2F register, refused", registration({Answer{{}, 0x6A80}}), "U2F 登録に失敗しました (SW=0x6a80)"},
      {"U2F register, not supported", registration({Answer{{}, 0x6D00}}),
       "U2F_UNSUPPORTED: このキーは U2F 登録に対応していません。"},
      {"U2F register, never touched", registration({Answer{{}, 0x6985}}), kTouchTimeout, FailureKind::Timeout},
      {"U2F register, short data", registration({Answer{{0x05}, 0x9000}}), "U2F 登録応答が短すぎます。"},
      {"U2F authenticate, refused", u2f::u2f_authenticate_with_touch(authenticating.connection, application, handle)
                                        .failure(),
       "U2F 照合に失敗しました (SW=0x6f00)"},
      {"U2F version, refused", version({Answer{{}, 0x6D00}}), "U2F_VERSION が失敗しました: SW=0x6d00"},
      {"U2F reply without a status word", version({Answer{{0x90}, 0, true}}), "U2F 応答が短すぎます。"},
  };
}

std::vector<Row> client_rows() {
  ProbedKey key;
  const std::uint64_t unknown_protocols[] = {3};
  return {
      {"CTAP2 client, reply not CBOR", key.failure_for({0x00, 0xFF}),
       "CTAP2 reply is not valid CBOR: unexpected break at offset 0"},
      {"getInfo, not a map", ctap2::parse_authenticator_info(Bytes{0x01}).failure(),
       "getInfo: the reply is not a CBOR map"},
      {"clientPIN, no protocol in common", ctap2::choose_pin_protocol(unknown_protocols).failure(),
       "clientPIN: the key lists no PIN/UV auth protocol this client speaks"},
      {"credential id, not hexadecimal", from_hex("x0").failure(), "Invalid character 'x' at position 0"},
  };
}

Row coded(std::string_view constant, std::string_view text, std::vector<Catch> catches = {}) {
  return {"coded text " + std::string(text.substr(0, text.find(':'))), fail(std::string(constant)), text,
          FailureKind::Other, std::nullopt, std::move(catches)};
}

std::vector<Row> coded_rows() {
  const std::vector<Catch> pin_required = {{&kBackupSecretRules, kBackupPinRequiredAnswer},
                                           {&kRestoreSecretRules, kRestorePinRequiredAnswer}};
  const std::vector<Catch> denied = {{&kBackupSecretRules, kDeniedAnswer}, {&kRestoreSecretRules, kDeniedAnswer}};
  return {
      coded(kAlreadyRegistered, "ALREADY_REGISTERED: このセキュリティキーは既にキー管理に登録されています。"),
      coded(kForcePinChange,
            "FORCE_PIN_CHANGE: このキーは次回 PIN 変更が必要なため、PIN を変更するまで PIN を使う操作はできません。"),
      coded(kHmacSecretNotSupported,
            "HMAC_SECRET_NOT_SUPPORTED: 接続されているセキュリティキーは hmac-secret（暗号鍵導出拡張）に対応していません。"
            "パスワードによる暗号化をご利用ください。"),
      coded(kKeyDoesNotSupportFriendlyName,
            "KEY_DOES_NOT_SUPPORT_FRIENDLY_NAME: このセキュリティキーはハードウェア内への指紋名保存に対応していません。"),
      coded(kMultipleDevices,
            "MULTIPLE_DEVICES: 複数のセキュリティキーが接続されています。初期化するキーだけを接続してください。"),
      coded(kNoCredentials,
            "NO_CREDENTIALS: 暗号化に使用したセキュリティキーとは異なるキーが接続されているか、初期化されています。",
            {{&kRestoreSecretRules, kNoCredentialsAnswer}}),
      coded(kOperationDenied, "OPERATION_DENIED: セキュリティキーにより操作が拒否されました。", denied),
      coded(kOperationDeniedCheckFingerprintOrPin,
            "OPERATION_DENIED: セキュリティキーにより操作が拒否されました。指紋の照合またはPINをご確認ください。", denied),
      coded(kPinBlocked, "PIN_BLOCKED: PINがロックされました。"),
      coded(kPinInvalid, "PIN_INVALID: PINが正しくありません。"),
      coded(kPinRequiredForRegistration, "PIN_REQUIRED: このセキュリティキーの登録にはPINの入力が必要です。",
            pin_required),
      coded(kPinRequiredForIdentification, "PIN_REQUIRED: キーの照合にはPINの入力が必要です。", pin_required),
      coded(kPinRequiredForOperation, "PIN_REQUIRED: この操作にはPINの入力が必要です。", pin_required),
      coded(kPinRequiredForBackupSecret, "PIN_REQUIRED: バックアップ用暗号鍵の作成には PIN の入力が必要です。",
            pin_required),
      coded(kPinRequiredForRestoreSecret, "PIN_REQUIRED: 復号鍵の取得には PIN の入力が必要です。", pin_required),
      coded(kPinRequiredForHealthCheck, "PIN_REQUIRED: 健康診断の実行には PIN の入力が必要です。", pin_required),
      coded(kPlaygroundExcluded, "PLAYGROUND_EXCLUDED: このキーは同じユーザー名で既に登録されています。"),
      coded(kPlaygroundNoPasskey, "PLAYGROUND_NO_PASSKEY: このキーにはプレイグラウンドのパスキーが保存されていません。"),
      coded(kRkUnsupported, "RK_UNSUPPORTED: このキーは常駐クレデンシャル (パスキー) に対応していません。"),
      coded(kSelectedDeviceGone,
            "SELECTED_DEVICE_GONE: 選択中のセキュリティキーが見つかりません。取り外された可能性があります。"),
      coded(kTouchOnlyNotAllowed, "TOUCH_ONLY_NOT_ALLOWED: このキーは本人確認なしでは登録できない設定です。"),
      coded(kU2fUnsupported, "U2F_UNSUPPORTED: このキーは U2F 登録に対応していません。"),
      coded(kU2fUnsupportedForHealthCheck, "U2F_UNSUPPORTED: U2F 専用キーでは健康診断を利用できません。"),
      coded(kUpRequired, "UP_REQUIRED: 物理タッチが検出されませんでした。キーのセンサーをしっかりと触れてください。"),
      coded(kUserActionTimeout, "USER_ACTION_TIMEOUT: キーのタッチ待機時間がタイムアウトしました。"),
      coded(kUvBlocked, "UV_BLOCKED: 生体認証が一時的にロックされました。PINによる認証をお試しください。"),
      coded(kUvInvalid,
            "UV_INVALID: 指紋の照合に失敗しました。登録済みの指でセンサーを約1秒間しっかりとタッチしてください。"),
      coded(kUvUnavailable, "UV_UNAVAILABLE: このキーには PIN も指紋も設定されていないため、本人確認を必須にできません。"),
  };
}

std::vector<Row> every_producers_failure() {
  std::vector<Row> rows;
  for (auto make : {status_rows, transport_rows, u2f_rows, client_rows, coded_rows}) {
    for (Row& row : make()) rows.push_back(std::move(row));
  }
  return rows;
}

std::string answered_text(const Expected& expected, std::string_view failure_text) {
  switch (expected.kind) {
    case K::Text:
      return std::string(expected.text);
    case K::LeadIn:
      return std::string(expected.text) + std::string(failure_text);
    case K::Unchanged:
      return std::string(failure_text);
    case K::NothingStored:
    case K::TryOtherCommand:
      break;
  }
  return {};
}

const Expected& expected_answer(const Row& row, const Column& column) {
  for (const Catch& caught : row.catches) {
    if (caught.list == column.list) return caught.answer;
  }
  return column.fallback;
}

TEST(FailureRuleTable, EveryProducersFailureThroughEveryRuleList) {
  for (const Row& row : every_producers_failure()) {
    SCOPED_TRACE(row.producer);
    if (row.text) {
      EXPECT_EQ(row.failure.text, *row.text);
    }
    EXPECT_EQ(row.failure.kind, row.kind);
    EXPECT_EQ(row.failure.status, row.status);
    for (const Column& column : kColumns) {
      SCOPED_TRACE(column.name);
      const Expected& expected = expected_answer(row, column);
      const Resolution resolution = resolve_failure(row.failure, *column.list);
      EXPECT_EQ(resolution.kind, expected.kind);
      EXPECT_EQ(resolution.failure.text, answered_text(expected, row.failure.text));
      EXPECT_EQ(resolution.failure.kind, row.kind);
      EXPECT_EQ(resolution.failure.status, row.status);
    }
    const Failure mapped = map_touch_timeout_error(row.failure);
    EXPECT_EQ(mapped.text, row.kind == FailureKind::Timeout ? std::string(kTouchTimeout) : row.failure.text);
  }
}

}  // namespace
}  // namespace qvd::fido
