// The device core's texts of finding, selecting and opening keys and its failure vocabulary,
// word for word: every text below is written out as the product states it, and each is checked
// against what the code produces (the producing function where there is one, else the text the
// code answers with). A text reworded by a single character, a needle that no longer finds its
// status, or a status name that drifts shows here.

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The core does not link fmt; the product's "{}" and "{:04x}" forms are filled by fmt here alone.
#define FMT_HEADER_ONLY
#include <fmt/format.h>

#include "fido/backup_failures.hpp"
#include "fido/coded_texts.hpp"
#include "fido/device_entry.hpp"
#include "fido/fingerprint_failures.hpp"
#include "fido/identification_failures.hpp"
#include "fido/passkey_failures.hpp"
#include "fido/pin_failures.hpp"
#include "fido/playground_failures.hpp"
#include "fido/response_status.hpp"
#include "fido/selection.hpp"
#include "fido/sessions.hpp"
#include "fido/touch_timeout.hpp"
#include "service_fixture.hpp"

namespace qvd::fido {
namespace {

using fido_test::ServiceOverSoftKeys;

// A text with "{}" filled as the product fills it.
std::string filled(std::string_view wording, std::string_view value) {
  // The wording arrives as a run-time value, so fmt::runtime is needed to get past the
  // compile-time format check. A wording that is not a valid format string throws here when the
  // test runs.
  return fmt::format(fmt::runtime(wording), value);
}

TEST(Wording, DeviceIdAndDisplayNameOfAKeyReachedByVendorAndProduct) {
  // Without a path the id is built from the two numbers, and with an empty product text the
  // display name is too.
  const DeviceEntry entry{.path = std::nullopt, .vendor_id = 0xAB, .product_id = 0xEF, .product = ""};
  // Both numbers are short on purpose, to show the padding to four lower-case digits: the id is
  // vidpid:00ab:00ef.
  EXPECT_EQ(device_id(entry), fmt::format("vidpid:{:04x}:{:04x}", 0xAB, 0xEF));
  EXPECT_EQ(display_name(entry), fmt::format("FIDO Security Key ({:04x}:{:04x})", 0xAB, 0xEF));
}

// One environment goes through the states in turn: no key, one key, a key that fails to open, a
// failing enumeration, two keys. The steps build on each other, so moving one changes what the
// later ones meet.
TEST(Wording, FindingSelectingAndOpeningKeys) {
  ServiceOverSoftKeys env;
  EXPECT_EQ(resolve_selected_device(env.service).error(), "FIDO セキュリティキーが接続されていません。");
  EXPECT_EQ(require_single_device(env.service).error(), "FIDO セキュリティキーが接続されていません。");

  env.plug("/dev/hidraw1");
  // Another key is connected at this point, which separates a selected key that is gone from
  // having no key at all.
  EXPECT_EQ(select_device(env.service, "/dev/hidraw9").error(),
            "SELECTED_DEVICE_GONE: 選択中のセキュリティキーが見つかりません。取り外された可能性があります。");

  env.hid.fail_next_opens("/dev/hidraw1", 4, "Failed to open a device");
  EXPECT_EQ(open_raw_session(env.service).error(),
            filled("セキュリティキーのオープンに失敗しました: {}", "Failed to open a device"));

  // Meant for the next call alone; the final check needs enumeration to work again in order to
  // find two keys.
  env.hid.fail_enumeration("no HID subsystem", 1);
  EXPECT_EQ(list_connected_devices(env.service).error(), filled("HID API 初期化失敗: {}", "no HID subsystem"));

  // Joins the key at /dev/hidraw1, which is still plugged in, and so makes two.
  env.plug("/dev/hidraw2");
  EXPECT_EQ(require_single_device(env.service).error(),
            "MULTIPLE_DEVICES: 複数のセキュリティキーが接続されています。初期化するキーだけを接続してください。");
}

// The names the status text gives; every other status has none.
struct StatusName {
  std::uint8_t status;
  std::string_view name;
};

// 0x2E is not among them, so its status text is just the number. This is why the rule lists
// further down look for numbers as well as names: a name alone would not find that status in such
// a text.
constexpr StatusName kStatusNames[] = {
    {0x13, "CTAP2_ERR_INVALID_CBOR_TYPE"},   {0x19, "CTAP2_ERR_CREDENTIAL_EXCLUDED"},
    {0x26, "CTAP2_ERR_UNSUPPORTED_ALGORITHM"}, {0x27, "CTAP2_ERR_OPERATION_DENIED"},
    {0x28, "CTAP2_ERR_KEY_STORE_FULL"},      {0x2B, "CTAP2_ERR_UNSUPPORTED_OPTION"},
    {0x2C, "CTAP2_ERR_INVALID_OPTION"},      {0x2F, "CTAP2_ERR_USER_ACTION_TIMEOUT"},
    {0x31, "CTAP2_ERR_PIN_INVALID"},         {0x32, "CTAP2_ERR_PIN_BLOCKED"},
    {0x33, "CTAP2_ERR_PIN_AUTH_INVALID"},    {0x34, "CTAP2_ERR_PIN_AUTH_BLOCKED"},
    {0x35, "CTAP2_ERR_PIN_NOT_SET"},         {0x36, "CTAP2_ERR_PIN_REQUIRED"},
    {0x37, "CTAP2_ERR_PIN_POLICY_VIOLATION"}, {0x3A, "CTAP2_ERR_ACTION_TIMEOUT"},
    {0x3B, "CTAP2_ERR_UP_REQUIRED"},         {0x3C, "CTAP2_ERR_UV_BLOCKED"},
    {0x3F, "CTAP2_ERR_UV_INVALID"},
};

// Gives an empty name for a status not in the table, which the status test turns into a text
// ending after the number.
std::string_view status_name(std::uint8_t status) {
  for (const StatusName& named : kStatusNames) {
    if (named.status == status) return named.name;
  }
  return {};
}

TEST(Wording, StatusTextOfEveryStatusWithTrailingBlanksRemoved) {
  // The counter is an int because a std::uint8_t would wrap from 0xFF to 0 and the loop would
  // never end.
  for (int value = 0; value <= 0xFF; ++value) {
    const auto status = static_cast<std::uint8_t>(value);
    std::string expected = fmt::format("response_status err = 0x{:02X} {}", status, status_name(status));
    // A status without a name leaves a blank at the end: 0x00 first gives "response_status err =
    // 0x00 " and loses its last character here. A named status ends in a letter and stays as it
    // is.
    expected.erase(expected.find_last_not_of(' ') + 1);
    EXPECT_EQ(format_ctap_response_status(status), expected);
  }
}

struct CodedText {
  std::string_view in_code;
  std::string_view wording;
};

TEST(Wording, CodedTexts) {
  // Several entries share the code before the colon, such as the six PIN_REQUIRED texts, and
  // differ only in the sentence after it. The whole text is compared, so mixing up two of them
  // shows.
  const CodedText kCodedTexts[] = {
      {kAlreadyRegistered, "ALREADY_REGISTERED: このセキュリティキーは既にキー管理に登録されています。"},
      {kForcePinChange,
       "FORCE_PIN_CHANGE: このキーは次回 PIN 変更が必要なため、PIN を変更するまで PIN を使う操作はできません。"},
      {kHmacSecretNotSupported,
       "HMAC_SECRET_NOT_SUPPORTED: 接続されているセキュリティキーは hmac-secret（暗号鍵導出拡張）に対応していません。"
       "パスワードによる暗号化をご利用ください。"},
      {kKeyDoesNotSupportFriendlyName,
       "KEY_DOES_NOT_SUPPORT_FRIENDLY_NAME: このセキュリティキーはハードウェア内への指紋名保存に対応していません。"},
      {kMultipleDevices,
       "MULTIPLE_DEVICES: 複数のセキュリティキーが接続されています。初期化するキーだけを接続してください。"},
      {kNoCredentials,
       "NO_CREDENTIALS: 暗号化に使用したセキュリティキーとは異なるキーが接続されているか、初期化されています。"},
      {kOperationDenied, "OPERATION_DENIED: セキュリティキーにより操作が拒否されました。"},
      {kOperationDeniedCheckFingerprintOrPin,
       "OPERATION_DENIED: セキュリティキーにより操作が拒否されました。指紋の照合またはPINをご確認ください。"},
      {kPinBlocked, "PIN_BLOCKED: PINがロックされました。"},
      {kPinInvalid, "PIN_INVALID: PINが正しくありません。"},
      {kPinRequiredForRegistration, "PIN_REQUIRED: このセキュリティキーの登録にはPINの入力が必要です。"},
      {kPinRequiredForIdentification, "PIN_REQUIRED: キーの照合にはPINの入力が必要です。"},
      {kPinRequiredForOperation, "PIN_REQUIRED: この操作にはPINの入力が必要です。"},
      {kPinRequiredForBackupSecret, "PIN_REQUIRED: バックアップ用暗号鍵の作成には PIN の入力が必要です。"},
      {kPinRequiredForRestoreSecret, "PIN_REQUIRED: 復号鍵の取得には PIN の入力が必要です。"},
      {kPinRequiredForHealthCheck, "PIN_REQUIRED: 健康診断の実行には PIN の入力が必要です。"},
      {kPlaygroundExcluded, "PLAYGROUND_EXCLUDED: このキーは同じユーザー名で既に登録されています。"},
      {kPlaygroundNoPasskey, "PLAYGROUND_NO_PASSKEY: このキーにはプレイグラウンドのパスキーが保存されていません。"},
      {kRkUnsupported, "RK_UNSUPPORTED: このキーは常駐クレデンシャル (パスキー) に対応していません。"},
      {kSelectedDeviceGone,
       "SELECTED_DEVICE_GONE: 選択中のセキュリティキーが見つかりません。取り外された可能性があります。"},
      {kTouchOnlyNotAllowed, "TOUCH_ONLY_NOT_ALLOWED: このキーは本人確認なしでは登録できない設定です。"},
      {kU2fUnsupported, "U2F_UNSUPPORTED: このキーは U2F 登録に対応していません。"},
      {kU2fUnsupportedForHealthCheck, "U2F_UNSUPPORTED: U2F 専用キーでは健康診断を利用できません。"},
      {kUpRequired, "UP_REQUIRED: 物理タッチが検出されませんでした。キーのセンサーをしっかりと触れてください。"},
      {kUserActionTimeout, "USER_ACTION_TIMEOUT: キーのタッチ待機時間がタイムアウトしました。"},
      {kUvBlocked, "UV_BLOCKED: 生体認証が一時的にロックされました。PINによる認証をお試しください。"},
      {kUvInvalid,
       "UV_INVALID: 指紋の照合に失敗しました。登録済みの指でセンサーを約1秒間しっかりとタッチしてください。"},
      {kUvUnavailable, "UV_UNAVAILABLE: このキーには PIN も指紋も設定されていないため、本人確認を必須にできません。"},
  };
  for (const CodedText& text : kCodedTexts) EXPECT_EQ(text.in_code, text.wording);
}

TEST(Wording, ForcedPinChangeGuard) {
  // Blanks around a PIN do not hide it: a PIN is present and a change is due, so the guard
  // refuses.
  EXPECT_EQ(check_forced_pin_change(" 1234 ", true).error(),
            "FORCE_PIN_CHANGE: このキーは次回 PIN 変更が必要なため、PIN を変更するまで PIN を使う操作はできません。");
  // A PIN of nothing but blanks counts as no PIN, so the guard lets the operation through even
  // though a change is due.
  EXPECT_TRUE(check_forced_pin_change(" \t", true).ok());
}

TEST(Wording, TouchTimeout) {
  EXPECT_EQ(map_touch_timeout_error(fail(FailureKind::Timeout, "応答がタイムアウトしました。")).text,
            "USER_ACTION_TIMEOUT: キーのタッチ待機時間がタイムアウトしました。");
}

TEST(Wording, AnchorRegistrationByStatus) {
  // Three statuses share the touch timeout. Among them is 0x27, which the identification and
  // secret rule lists further down answer with OPERATION_DENIED instead; registration has its own
  // mapping by number.
  const std::pair<std::uint8_t, std::string_view> kAnswers[] = {
      {0x19, "ALREADY_REGISTERED: このセキュリティキーは既にキー管理に登録されています。"},
      {0x27, "USER_ACTION_TIMEOUT: キーのタッチ待機時間がタイムアウトしました。"},
      {0x2F, "USER_ACTION_TIMEOUT: キーのタッチ待機時間がタイムアウトしました。"},
      {0x3A, "USER_ACTION_TIMEOUT: キーのタッチ待機時間がタイムアウトしました。"},
      {0x31, "PIN_INVALID: PINが正しくありません。"},
      {0x32, "PIN_BLOCKED: PINがロックされました。"},
      {0x3B, "UP_REQUIRED: 物理タッチが検出されませんでした。キーのセンサーをしっかりと触れてください。"},
      {0x3C, "UV_BLOCKED: 生体認証が一時的にロックされました。PINによる認証をお試しください。"},
      {0x3F, "UV_INVALID: 指紋の照合に失敗しました。登録済みの指でセンサーを約1秒間しっかりとタッチしてください。"},
  };
  for (const auto& [status, text] : kAnswers) EXPECT_EQ(anchor_registration_failure(status).text, text);
  // 0x2E and 0x36 have answers of their own in some rule lists, but here they fall to the general
  // text. 0xAB shows the lower-case digits, giving 0xab, where the status text writes upper case.
  for (const std::uint8_t other : {0x01, 0x2E, 0x36, 0xAB}) {
    EXPECT_EQ(anchor_registration_failure(other).text,
              fmt::format("アンカー登録に失敗しました (エラーコード: 0x{:02x})", other));
  }
}

TEST(Wording, MinimumPinLengthWithoutAPin) {
  // The placeholder takes the complete status text, number and name, not just the number.
  EXPECT_EQ(min_pin_length_failure(0x37).text,
            filled("最小PIN長の設定に失敗しました: {}", "response_status err = 0x37 CTAP2_ERR_PIN_POLICY_VIOLATION"));
}

TEST(Wording, EmptyEnumeration) {
  for (const std::string_view needle :
       {"0x2E", "0x2e", "CTAP2_ERR_NO_CREDENTIALS", "0x2C", "0x2c", "CTAP2_ERR_INVALID_OPTION"}) {
    // The words in front show that a needle is found inside a longer text, not only at its start.
    EXPECT_TRUE(is_empty_enumeration_error(fail("enumerate: " + std::string(needle)))) << needle;
  }
  // 0x2D lies between two statuses that do count as empty, so a match on part of the number would
  // be caught here.
  EXPECT_FALSE(is_empty_enumeration_error(fail("enumerate: 0x2D CTAP2_ERR_KEEPALIVE_CANCEL")));
}

TEST(Wording, RelyingPartyCredentialsWarning) {
  // Compared with its placeholder still unfilled, since the constant itself is the format.
  EXPECT_EQ(kRelyingPartyCredentialsWarning, "Failed to enumerate credentials for an RP: {}");
}

// What a rule list answers: a text, a lead-in around the failure text, the failure text as it
// is, or no failure at all.
struct Answered {
  AnswerKind kind;
  // Stays empty for the kinds that carry no wording of their own: an unchanged failure, nothing
  // stored, and a retry with the other command.
  std::string_view wording = {};
};

struct NeedleAnswer {
  std::string_view needle;
  Answered answer;
};

// What one rule list is expected to do: the answer for each needle, and the fallback for a failure
// text that holds none of them. The name only labels a failing check.
struct ListWording {
  const char* name;
  const RuleList* list;
  std::vector<NeedleAnswer> needles;
  Answered fallback;
};

constexpr Answered text(std::string_view wording) { return {AnswerKind::Text, wording}; }
constexpr Answered lead_in(std::string_view wording) { return {AnswerKind::LeadIn, wording}; }
constexpr Answered kNothingStored{AnswerKind::NothingStored};

// The needle, or a failure text with none of them, in a failure text.
void expect_answer(const RuleList& list, std::string_view found, const Answered& answered) {
  // The lead text keeps the needle away from the start, so a rule has to search the text rather
  // than compare its beginning.
  const std::string failure_text = "request failed: " + std::string(found);
  const Resolution resolution = resolve_failure(fail(failure_text), list);
  // Checked for every kind, and for the last two cases below it is the whole check, since they
  // have no text to compare.
  EXPECT_EQ(resolution.kind, answered.kind);
  switch (answered.kind) {
    case AnswerKind::Text:
      EXPECT_EQ(resolution.failure.text, answered.wording);
      break;
    case AnswerKind::LeadIn:
      // The full failure text goes into the placeholder. For the relying party list the fallback
      // becomes "RP 一覧の取得に失敗しました: request failed: 0x01 CTAP1_ERR_INVALID_COMMAND".
      EXPECT_EQ(resolution.failure.text, filled(answered.wording, failure_text));
      break;
    case AnswerKind::Unchanged:
      // The original text must come through untouched, including the words in front of the needle.
      EXPECT_EQ(resolution.failure.text, failure_text);
      break;
    case AnswerKind::NothingStored:
    case AnswerKind::TryOtherCommand:
      break;
  }
}

// One row for each needle, all with the same answer: {"0x36", "CTAP2_ERR_PIN_REQUIRED"} gives two
// rows. A status usually needs both, as a failure text may hold its number, its name or both.
std::vector<NeedleAnswer> each(std::initializer_list<std::string_view> needles, Answered answer) {
  std::vector<NeedleAnswer> rows;
  for (const std::string_view needle : needles) rows.push_back({needle, answer});
  return rows;
}

std::vector<NeedleAnswer> joined(std::initializer_list<std::vector<NeedleAnswer>> parts) {
  std::vector<NeedleAnswer> all;
  // Copies the rows, because the elements of an initializer list are const and cannot be moved
  // from.
  for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// The eight rows both playground lists have in common; the discoverable one adds its answer for a
// key without a passkey.
std::vector<NeedleAnswer> playground_needles() {
  return joined({each({"0x36", "CTAP2_ERR_PIN_REQUIRED"}, text("PIN_REQUIRED: この操作にはPINの入力が必要です。")),
                 each({"0x19", "CTAP2_ERR_CREDENTIAL_EXCLUDED"},
                      text("PLAYGROUND_EXCLUDED: このキーは同じユーザー名で既に登録されています。")),
                 each({"0x31", "CTAP2_ERR_PIN_INVALID"}, text("PIN_INVALID: PINが正しくありません。")),
                 each({"0x32", "CTAP2_ERR_PIN_BLOCKED"}, text("PIN_BLOCKED: PINがロックされました。"))});
}

TEST(Wording, EveryRuleListsNeedlesAndFallback) {
  const Answered denied = text("OPERATION_DENIED: セキュリティキーにより操作が拒否されました。");
  // The two fingerprint lists belong together. In the first, 0x31, 0x32 and 0x34 end with the
  // failure text and an unlisted failure asks for the other command; in the second, an unlisted
  // failure ends with that text. The two secret lists look for names without the CTAP2_ERR_
  // prefix, which also finds them inside the full names.
  const std::vector<ListWording> lists = {
      {"identification", &kIdentificationRules,
       joined({each({"0x3F", "CTAP2_ERR_UV_INVALID"},
                    text("UV_INVALID: 指紋の照合に失敗しました。登録済みの指でセンサーを約1秒間しっかりとタッチしてください。")),
               each({"0x3C", "CTAP2_ERR_UV_BLOCKED"},
                    text("UV_BLOCKED: 生体認証が一時的にロックされました。PINによる認証をお試しください。")),
               each({"0x36", "CTAP2_ERR_PIN_REQUIRED"}, text("PIN_REQUIRED: キーの照合にはPINの入力が必要です。")),
               each({"0x27", "CTAP2_ERR_OPERATION_DENIED"},
                    text("OPERATION_DENIED: セキュリティキーにより操作が拒否されました。指紋の照合またはPINをご確認ください。"))}),
       lead_in("キー照合に失敗しました (キーをタッチしてください): {}")},
      {"relying parties", &kRelyingPartyListingRules, each({"0x2E", "CTAP2_ERR_NO_CREDENTIALS"}, kNothingStored),
       lead_in("RP 一覧の取得に失敗しました: {}")},
      {"one relying party's credentials", &kRelyingPartyCredentialsRules,
       each({"0x2E", "CTAP2_ERR_NO_CREDENTIALS"}, kNothingStored), {AnswerKind::Unchanged}},
      {"passkey counts", &kPasskeyCountRules, each({"0x2E", "CTAP2_ERR_NO_CREDENTIALS"}, kNothingStored),
       lead_in("パスキー情報の取得に失敗しました: {}")},
      {"fingerprints", &kFingerprintListingRules,
       joined({each({"0x2E", "0x2e", "CTAP2_ERR_NO_CREDENTIALS", "0x2C", "0x2c", "CTAP2_ERR_INVALID_OPTION"},
                    kNothingStored),
               each({"0x31", "0x32", "0x34"}, lead_in("登録済み指紋一覧の取得に失敗しました: {}"))}),
       {AnswerKind::TryOtherCommand}},
      {"fingerprints, other command", &kFingerprintListingRetryRules,
       each({"0x2E", "0x2e", "CTAP2_ERR_NO_CREDENTIALS", "0x2C", "0x2c", "CTAP2_ERR_INVALID_OPTION"}, kNothingStored),
       lead_in("登録済み指紋一覧の取得に失敗しました: {}")},
      {"playground", &kPlaygroundRules, playground_needles(), {AnswerKind::Unchanged}},
      {"playground, discoverable", &kPlaygroundDiscoverableAuthenticationRules,
       joined({playground_needles(),
               each({"0x2E", "0x2e", "CTAP2_ERR_NO_CREDENTIALS"},
                    text("PLAYGROUND_NO_PASSKEY: このキーにはプレイグラウンドのパスキーが保存されていません。"))}),
       {AnswerKind::Unchanged}},
      {"backup secret", &kBackupSecretRules,
       joined({each({"0x36", "PIN_REQUIRED"}, text("PIN_REQUIRED: バックアップ用暗号鍵の作成には PIN の入力が必要です。")),
               each({"0x27", "OPERATION_DENIED"}, denied)}),
       lead_in("バックアップ用暗号鍵の作成に失敗しました: {}")},
      {"restore secret", &kRestoreSecretRules,
       joined({each({"0x2E", "NO_CREDENTIALS"},
                    text("NO_CREDENTIALS: 暗号化に使用したセキュリティキーとは異なるキーが接続されているか、初期化されています。")),
               each({"0x36", "PIN_REQUIRED"}, text("PIN_REQUIRED: 復号鍵の取得には PIN の入力が必要です。")),
               each({"0x27", "OPERATION_DENIED"}, denied)}),
       lead_in("復号鍵の導出に失敗しました: {}")},
  };
  for (const ListWording& wording : lists) {
    SCOPED_TRACE(wording.name);
    for (const NeedleAnswer& row : wording.needles) {
      // Traces nest, so a failing check reports both the list and the needle. Each row is tried
      // alone: this checks a needle's own answer, not which rule wins when a text holds two
      // needles.
      SCOPED_TRACE(row.needle);
      expect_answer(*wording.list, row.needle, row.answer);
    }
    // This status contains none of the needles in the table. Standing outside the inner loop, the
    // check also runs once per list and carries only the list's name in its trace.
    expect_answer(*wording.list, "0x01 CTAP1_ERR_INVALID_COMMAND", wording.fallback);
  }
}

}  // namespace
}  // namespace qvd::fido
