// What a failure means reaches the service's answer whole: the request bodies put their lead-ins
// in front of the key's failure, and the kind and the key's status stay underneath.

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "service_fixture.hpp"

namespace {

using fido_test::ServiceOverSoftKeys;
using qvd::FailureKind;
using qvd::SecretText;
using softkey::KeyConfig;

constexpr const char* kPath = "/dev/hidraw2";

std::optional<SecretText> pin(const char* text) { return SecretText(text); }

enum class Key { WithPin, Silent, None };

struct MeaningCase {
  const char* what;
  Key key;
  qvd::ServiceRequest request;
  std::string_view text;
  FailureKind kind;
  std::optional<std::uint8_t> status;
};

void plug(ServiceOverSoftKeys& env, Key key) {
  if (key == Key::None) return;
  auto& plugged = env.plug(kPath, KeyConfig::ctap21().with_pin("1234"));
  // Every open attempt meets a key that never answers.
  if (key == Key::Silent) {
    for (int attempt = 0; attempt < 4; ++attempt) plugged.inject(softkey::ReplyFault::silence());
  }
}

TEST(FailureMeaning, SurvivesTheRequestsLeadIns) {
  const MeaningCase kCases[] = {
      {"changePin, wrong PIN", Key::WithPin,
       qvd::ChangePin{.current_pin = SecretText("0000"), .new_pin = SecretText("5678")},
       "PIN の変更に失敗しました: 0x31 CTAP2_ERR_PIN_INVALID", FailureKind::KeyStatus, 0x31},
      {"toggleAlwaysUv, wrong PIN", Key::WithPin, qvd::ToggleAlwaysUv{.pin = SecretText("0000")},
       "常時UV設定の切り替えに失敗しました: 0x31 CTAP2_ERR_PIN_INVALID", FailureKind::KeyStatus, 0x31},
      {"setMinPinLength without a PIN", Key::WithPin, qvd::SetMinPinLength{.pin = std::nullopt, .min_length = 6},
       "最小PIN長の設定に失敗しました: response_status err = 0x36 CTAP2_ERR_PIN_REQUIRED", FailureKind::KeyStatus,
       0x36},
      {"listPasskeys, wrong PIN", Key::WithPin, qvd::ListPasskeys{.pin = pin("0000")},
       "RP 一覧の取得に失敗しました: 0x31 CTAP2_ERR_PIN_INVALID", FailureKind::KeyStatus, 0x31},
      {"getPasskeyMetadata, wrong PIN", Key::WithPin, qvd::GetPasskeyMetadata{.pin = pin("0000")},
       "パスキー情報の取得に失敗しました: 0x31 CTAP2_ERR_PIN_INVALID", FailureKind::KeyStatus, 0x31},
      {"deletePasskey, unknown id", Key::WithPin, qvd::DeletePasskey{.credential_id = "0aff09", .pin = pin("1234")},
       "パスキーの削除に失敗しました: 0x2E CTAP2_ERR_NO_CREDENTIALS", FailureKind::KeyStatus, 0x2E},
      {"deletePasskey, id not hexadecimal", Key::WithPin, qvd::DeletePasskey{.credential_id = "x0", .pin = pin("1234")},
       "無効なクレデンシャルIDです: Invalid character 'x' at position 0", FailureKind::Other, std::nullopt},
      {"getPinRetries, silent key", Key::Silent, qvd::GetPinRetries{},
       "セキュリティキーのオープンに失敗しました: 応答がタイムアウトしました。", FailureKind::Timeout, std::nullopt},
      {"getPinRetries, no key", Key::None, qvd::GetPinRetries{}, "FIDO セキュリティキーが接続されていません。",
       FailureKind::Other, std::nullopt},
  };
  for (const MeaningCase& c : kCases) {
    ServiceOverSoftKeys env;
    plug(env, c.key);
    const qvd::ServiceAnswer answer = env.run(c.request);
    ASSERT_FALSE(answer.ok()) << c.what;
    const qvd::Failure failure = answer.failure();
    EXPECT_EQ(failure.text, c.text) << c.what;
    EXPECT_EQ(failure.kind, c.kind) << c.what;
    EXPECT_EQ(failure.status, c.status) << c.what;
  }
}

}  // namespace
