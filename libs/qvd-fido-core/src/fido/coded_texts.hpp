#pragma once
// The coded failure texts ("CODE: sentence"), exactly as the front end expects them: it keys
// its messages on the code before ": ". Rules of several operations answer with them, and the
// backup rules find their codes again in texts an earlier step already coded.

#include <string_view>

namespace qvd::fido {

inline constexpr std::string_view kAlreadyRegistered =
    "ALREADY_REGISTERED: このセキュリティキーは既にキー管理に登録されています。";
inline constexpr std::string_view kForcePinChange =
    "FORCE_PIN_CHANGE: このキーは次回 PIN 変更が必要なため、PIN を変更するまで PIN を使う操作はできません。";
inline constexpr std::string_view kHmacSecretNotSupported =
    "HMAC_SECRET_NOT_SUPPORTED: 接続されているセキュリティキーは hmac-secret（暗号鍵導出拡張）に対応していません。"
    "パスワードによる暗号化をご利用ください。";
inline constexpr std::string_view kKeyDoesNotSupportFriendlyName =
    "KEY_DOES_NOT_SUPPORT_FRIENDLY_NAME: このセキュリティキーはハードウェア内への指紋名保存に対応していません。";
inline constexpr std::string_view kMultipleDevices =
    "MULTIPLE_DEVICES: 複数のセキュリティキーが接続されています。初期化するキーだけを接続してください。";
inline constexpr std::string_view kNoCredentials =
    "NO_CREDENTIALS: 暗号化に使用したセキュリティキーとは異なるキーが接続されているか、初期化されています。";
inline constexpr std::string_view kOperationDenied = "OPERATION_DENIED: セキュリティキーにより操作が拒否されました。";
inline constexpr std::string_view kOperationDeniedCheckFingerprintOrPin =
    "OPERATION_DENIED: セキュリティキーにより操作が拒否されました。指紋の照合またはPINをご確認ください。";
inline constexpr std::string_view kPinBlocked = "PIN_BLOCKED: PINがロックされました。";
inline constexpr std::string_view kPinInvalid = "PIN_INVALID: PINが正しくありません。";
inline constexpr std::string_view kPinRequiredForRegistration =
    "PIN_REQUIRED: このセキュリティキーの登録にはPINの入力が必要です。";
inline constexpr std::string_view kPinRequiredForIdentification = "PIN_REQUIRED: キーの照合にはPINの入力が必要です。";
inline constexpr std::string_view kPinRequiredForOperation = "PIN_REQUIRED: この操作にはPINの入力が必要です。";
inline constexpr std::string_view kPinRequiredForBackupSecret =
    "PIN_REQUIRED: バックアップ用暗号鍵の作成には PIN の入力が必要です。";
inline constexpr std::string_view kPinRequiredForRestoreSecret = "PIN_REQUIRED: 復号鍵の取得には PIN の入力が必要です。";
inline constexpr std::string_view kPinRequiredForHealthCheck = "PIN_REQUIRED: 健康診断の実行には PIN の入力が必要です。";
inline constexpr std::string_view kPlaygroundExcluded =
    "PLAYGROUND_EXCLUDED: このキーは同じユーザー名で既に登録されています。";
inline constexpr std::string_view kPlaygroundNoPasskey =
    "PLAYGROUND_NO_PASSKEY: このキーにはプレイグラウンドのパスキーが保存されていません。";
inline constexpr std::string_view kRkUnsupported =
    "RK_UNSUPPORTED: このキーは常駐クレデンシャル (パスキー) に対応していません。";
inline constexpr std::string_view kSelectedDeviceGone =
    "SELECTED_DEVICE_GONE: 選択中のセキュリティキーが見つかりません。取り外された可能性があります。";
inline constexpr std::string_view kTouchOnlyNotAllowed =
    "TOUCH_ONLY_NOT_ALLOWED: このキーは本人確認なしでは登録できない設定です。";
inline constexpr std::string_view kU2fUnsupported = "U2F_UNSUPPORTED: このキーは U2F 登録に対応していません。";
inline constexpr std::string_view kU2fUnsupportedForHealthCheck =
    "U2F_UNSUPPORTED: U2F 専用キーでは健康診断を利用できません。";
inline constexpr std::string_view kUpRequired =
    "UP_REQUIRED: 物理タッチが検出されませんでした。キーのセンサーをしっかりと触れてください。";
inline constexpr std::string_view kUserActionTimeout = "USER_ACTION_TIMEOUT: キーのタッチ待機時間がタイムアウトしました。";
inline constexpr std::string_view kUvBlocked =
    "UV_BLOCKED: 生体認証が一時的にロックされました。PINによる認証をお試しください。";
inline constexpr std::string_view kUvInvalid =
    "UV_INVALID: 指紋の照合に失敗しました。登録済みの指でセンサーを約1秒間しっかりとタッチしてください。";
inline constexpr std::string_view kUvUnavailable =
    "UV_UNAVAILABLE: このキーには PIN も指紋も設定されていないため、本人確認を必須にできません。";

}  // namespace qvd::fido
