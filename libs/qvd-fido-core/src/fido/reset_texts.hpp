#pragma once
// The texts of the factory reset and its wizard: the steps' messages shown to the user and the
// failures each step answers. "{}" slots are filled in order (fill_slots).

#include <string_view>

namespace qvd::fido {

// The reset exchange.
inline constexpr std::string_view kResetInitSendFailedLeadIn = "CTAPHID_INIT 送信エラー: {}";
inline constexpr std::string_view kResetInitReceiveFailedLeadIn = "CTAPHID_INIT 応答受信エラー: {}";
inline constexpr std::string_view kResetInitReplyTooShort = "CTAPHID_INIT 応答パケットが短すぎます。";
inline constexpr std::string_view kResetSendFailedLeadIn = "リセットコマンド送信エラー: {}";
inline constexpr std::string_view kResetReadFailedLeadIn = "デバイス応答の読み取りに失敗しました: {}";
inline constexpr std::string_view kResetCancelled = "初期化操作がキャンセルされました。";
inline constexpr std::string_view kResetDenied = "初期化操作が拒否またはキャンセルされました。";
inline constexpr std::string_view kResetTouchTimedOut = "キーのタッチが確認できず、タイムアウトしました。";
inline constexpr std::string_view kResetTooLate =
    "セキュリティキーの初期化は、PCに挿入してから10秒以内に実行する必要があります。再度手順をやり直してください。";
inline constexpr std::string_view kResetKeyStatusLeadIn = "初期化中にエラーが発生しました (CTAP2 エラーコード: {})";
inline constexpr std::string_view kResetCtaphidErrorLeadIn = "CTAPHID 通信エラー (エラーコード: {})";

// Capturing a key's identity.
inline constexpr std::string_view kCaptureHidInitFailedLeadIn = "HID API 初期化エラー: {}";

// The wizard's failures.
inline constexpr std::string_view kTargetCaptureFailedLeadIn = "初期化対象キーの確認に失敗しました: {}";
inline constexpr std::string_view kUnplugTimedOut = "タイムアウトしました（キーの取り外しが検知されませんでした）。";
inline constexpr std::string_view kInsertTimedOut = "タイムアウトしました（キーの挿入が検知されませんでした）。";
inline constexpr std::string_view kInsertedCaptureFailedLeadIn = "再挿入されたキーの確認に失敗しました: {}";
inline constexpr std::string_view kOtherKeyInserted =
    "初期化対象とは異なるセキュリティキーが挿入されました。\n・対象キー: {}\n・挿入されたキー: {}\n"
    "安全のため初期化を中止しました。";
inline constexpr std::string_view kOtherModelInserted =
    "初期化対象とは異なるモデルのセキュリティキーが挿入されました（AAGUIDが一致しません）。\n"
    "安全のため初期化を中止しました。";
inline constexpr std::string_view kSerialMismatch =
    "シリアル番号が一致しません。\n・対象キーのシリアル: {}\n・挿入されたキーのシリアル: {}\n"
    "安全のため初期化を中止しました。";
inline constexpr std::string_view kVersionsMismatch =
    "キーの対応プロトコルバージョンが一致しません。\n安全のため初期化を中止しました。";
inline constexpr std::string_view kPinStateMismatch =
    "キーのセキュリティ設定（PIN設定状態）が初期化対象と一致しません。\n安全のため初期化を中止しました。";

// The wizard's steps, as the user reads them.
inline constexpr std::string_view kUnplugMessage = "セキュリティキー（{}）を PC から取り外してください。";
inline constexpr std::string_view kInsertMessage = "同じセキュリティキー（{}）を USB ポートに再挿入してください。";
inline constexpr std::string_view kTouchMessage =
    "キーの LED が点滅しています。10秒以内にキー本体のセンサーをタッチしてください。";
inline constexpr std::string_view kResetDoneMessage = "セキュリティキーの初期化が完了しました。";

}  // namespace qvd::fido
