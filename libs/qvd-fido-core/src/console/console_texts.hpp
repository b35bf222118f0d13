#pragma once
// The raw console's failure texts and keep-alive messages. "{}" slots are filled in order
// (fill_slots).

#include <string_view>

namespace qvd::console {

inline constexpr std::string_view kInitSendFailedLeadIn = "CTAPHID_INIT 送信エラー: {}";
inline constexpr std::string_view kInitReceiveFailedLeadIn = "CTAPHID_INIT 応答受信エラー: {}";
inline constexpr std::string_view kInitReplyTooShort = "CTAPHID_INIT 応答パケットが短すぎます。";
inline constexpr std::string_view kInitNonceMismatch = "CTAPHID_INIT の nonce 検証に失敗しました。";
inline constexpr std::string_view kPayloadHexLeadIn = "ペイロードの HEX デコードに失敗しました: {}";
// One message carries at most 7,609 bytes: past that the sequence numbers would run into bit 7
// and the 16-bit byte count would be cut.
inline constexpr std::string_view kPayloadTooLong =
    "ペイロードが長すぎます ({} バイト)。1 つの CTAPHID メッセージは最大 7609 バイトです。";
inline constexpr std::string_view kCommandInitSendFailedLeadIn = "コマンド初期化パケット送信エラー: {}";
inline constexpr std::string_view kContinuationSendFailed = "継続パケット (seq: {}) 送信エラー: {}";
inline constexpr std::string_view kReplyReadFailedLeadIn = "デバイスからの応答読み取りエラー: {}";
inline constexpr std::string_view kReplyTimedOut = "キーからの応答がタイムアウトしました。";
inline constexpr std::string_view kCtaphidErrorText = "CTAPHID通信エラー: {} - {}";

inline constexpr std::string_view kKeepaliveProcessing = "処理中 (Processing)...";
inline constexpr std::string_view kKeepaliveUserPresence = "キーのタッチを待機しています (User Presence needed)...";
inline constexpr std::string_view kKeepaliveOther = "KeepAlive status: {}";

}  // namespace qvd::console
