#pragma once
// Texts of the key-information, PIN, option and passkey requests. "{}" takes the failure text
// whole (with_lead_in); the rest are answered as they stand.

#include <string_view>

namespace qvd::fido {

inline constexpr std::string_view kGetInfoFailedLeadIn = "キー情報 (getInfo) の取得に失敗しました: {}";

inline constexpr std::string_view kSetPinFailedLeadIn = "PIN の新規設定に失敗しました: {}";
inline constexpr std::string_view kChangePinFailedLeadIn = "PIN の変更に失敗しました: {}";
inline constexpr std::string_view kForceChangePinFailedLeadIn = "次回PIN変更の強制設定に失敗しました: {}";
inline constexpr std::string_view kToggleAlwaysUvFailedLeadIn = "常時UV設定の切り替えに失敗しました: {}";
inline constexpr std::string_view kMinPinLengthFailedLeadIn = "最小PIN長の設定に失敗しました: {}";

inline constexpr std::string_view kEnterPin = "セキュリティキーの PIN を入力してください。";
inline constexpr std::string_view kPinNeededForPasskeyCount =
    "パスキーの確認を行うには、セキュリティキーの PIN 設定が必要です。";
inline constexpr std::string_view kPinNeededForPasskeyList =
    "パスキーの確認・削除を行うには、セキュリティキーの PIN 設定が必要です。";
inline constexpr std::string_view kPinNeededForPasskeyDeletion =
    "パスキーの削除を行うには、セキュリティキーの PIN 設定が必要です。";
inline constexpr std::string_view kInvalidCredentialIdLeadIn = "無効なクレデンシャルIDです: {}";
inline constexpr std::string_view kPasskeyDeletionFailedLeadIn = "パスキーの削除に失敗しました: {}";

// The target the device service's own log lines go under.
inline constexpr std::string_view kServiceLogTarget = "qvd_fido_core::fido::service";

}  // namespace qvd::fido
