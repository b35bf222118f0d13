#pragma once
// Texts of the fingerprint requests: their failures, the names they give unnamed fingerprints
// and the messages of the enrolment's progress events. "{}" takes a text whole (fill_lead_in).
// The listing's lead-in lives with its rules (fingerprint_failures.hpp).

#include <string_view>

namespace qvd::fido {

inline constexpr std::string_view kBioSensorInfoFailedLeadIn = "指紋センサー情報の取得に失敗しました: {}";
inline constexpr std::string_view kInvalidTemplateIdLeadIn = "無効なテンプレートIDです: {}";
inline constexpr std::string_view kFingerprintRenameFailed = "指紋の名前変更に失敗しました (1st: {}, 2nd: {})";
// A wrong PIN is not sent again with the other command, so there is no second attempt to name.
inline constexpr std::string_view kFingerprintRenameRefusedLeadIn = "指紋の名前変更に失敗しました: {}";
inline constexpr std::string_view kFingerprintRemovalFailedLeadIn = "指紋の削除に失敗しました: {}";

// A fingerprint the key keeps no name for, by its position (from 1) in the key's list.
inline constexpr std::string_view kUnnamedFingerprint = "指紋 {}";
// The name of a new fingerprint when none was given.
inline constexpr std::string_view kDefaultFingerprintName = "指紋";

inline constexpr std::string_view kBioEnrollCancelled = "指紋登録がキャンセルされました。";
inline constexpr std::string_view kBioEnrollNotCompleted =
    "規定回数内に指紋の登録が完了しませんでした。再度お試しください。";
inline constexpr std::string_view kBioEnrollStartFailedLeadIn = "指紋登録の開始に失敗しました: {}";
// A capture that fails without a status from the key (unplugged, the transport broken).
inline constexpr std::string_view kBioEnrollKeyLostLeadIn =
    "指紋の読み取り中にセキュリティキーとの通信が途絶えたため、指紋登録を中止しました: {}";

// Messages of the bio-enroll-progress events.
inline constexpr std::string_view kPlaceFinger = "センサーに指を置いてください";
inline constexpr std::string_view kLiftAndTouchAgain = "一度指を離してから、再度タッチしてください";
inline constexpr std::string_view kTouchSensor = "センサーに指をタッチしてください";
inline constexpr std::string_view kReadErrorLeadIn = "読み取りエラー: {}";
inline constexpr std::string_view kFingerNotLifted = "指が離されていません。一度指を離してください";
inline constexpr std::string_view kEnrollCompleted = "指紋の登録が完了しました！";

}  // namespace qvd::fido
