#include "console/status_names.hpp"

#include <algorithm>
#include <iterator>

#include "ctap2/status.hpp"

namespace qvd::console {
namespace {

struct StatusRow {
  std::uint8_t status;
  CtapStatusInfo info;
};

constexpr StatusRow kStatusRows[] = {
    {0x00, {"CTAP2_OK", "成功"}},
    {0x01, {"CTAP1_ERR_INVALID_COMMAND", "無効なコマンド"}},
    {0x02, {"CTAP1_ERR_INVALID_PARAMETER", "無効なパラメータ"}},
    {0x03, {"CTAP1_ERR_INVALID_LENGTH", "無効なデータ長"}},
    {0x04, {"CTAP1_ERR_INVALID_SEQ", "無効なシーケンス番号"}},
    {0x05, {"CTAP1_ERR_TIMEOUT", "タイムアウト"}},
    {0x06, {"CTAP1_ERR_CHANNEL_BUSY", "チャネルビジー"}},
    {0x0A, {"CTAP1_ERR_LOCK_REQUIRED", "チャネルロック要求"}},
    {0x11, {"CTAP2_ERR_CBOR_UNEXPECTED_TYPE", "不正なCBOR型"}},
    {0x18, {"CTAP2_ERR_LARGE_BLOB_STORAGE_FULL", "ラージブロブ満杯"}},
    {0x24, {"CTAP2_ERR_OPERATION_PENDING", "処理保留中"}},
    {0x26, {"CTAP2_ERR_UNSUPPORTED_ALGORITHM", "未対応の暗号アルゴリズム"}},
    {0x27, {"CTAP2_ERR_OPERATION_DENIED", "操作拒否"}},
    {0x28, {"CTAP2_ERR_KEY_STORE_FULL", "キーストアが満杯"}},
    {0x2B, {"CTAP2_ERR_UNSUPPORTED_OPTION", "未対応のオプション"}},
    {0x2C, {"CTAP2_ERR_INVALID_OPTION", "無効なオプション"}},
    {0x2D, {"CTAP2_ERR_KEEPALIVE_CANCEL", "キープアライブキャンセル"}},
    {0x2E, {"CTAP2_ERR_NO_CREDENTIALS", "クレデンシャルなし"}},
    {0x2F, {"CTAP2_ERR_USER_ACTION_TIMEOUT", "ユーザー操作タイムアウト"}},
    {0x31, {"CTAP2_ERR_PIN_INVALID", "PIN不正"}},
    {0x32, {"CTAP2_ERR_PIN_BLOCKED", "PINロック"}},
    {0x33, {"CTAP2_ERR_PIN_AUTH_INVALID", "PIN認証不正"}},
    {0x34, {"CTAP2_ERR_PIN_AUTH_BLOCKED", "PIN認証ブロック"}},
    {0x35, {"CTAP2_ERR_PIN_NOT_SET", "PIN未設定"}},
    {0x36, {"CTAP2_ERR_PUAT_REQUIRED", "PUATトークン要求"}},
    {0x37, {"CTAP2_ERR_PIN_POLICY_VIOLATION", "PINポリシー違反"}},
    {0x38, {"CTAP2_ERR_PIN_TOKEN_EXPIRED", "PINトークン期限切れ"}},
    {0x39, {"CTAP2_ERR_REQUEST_TOO_LARGE", "リクエスト過大"}},
    {0x3A, {"CTAP2_ERR_ACTION_TIMEOUT", "アクションタイムアウト"}},
    {0x3B, {"CTAP2_ERR_UP_REQUIRED", "ユーザー存在確認(タッチ)要求"}},
    {0x3C, {"CTAP2_ERR_UV_BLOCKED", "生体認証ブロック"}},
    {0x3D, {"CTAP2_ERR_INTEGRITY_FAILURE", "完全性チェック失敗"}},
    {0x3E, {"CTAP2_ERR_INVALID_SUBCOMMAND", "無効なサブコマンド"}},
    {0x3F, {"CTAP2_ERR_UV_INVALID", "生体認証失敗"}},
    {0x40, {"CTAP2_ERR_UNAUTHORIZED_PERMISSION", "権限不足"}},
    {0x7F, {"CTAP2_ERR_OTHER", "その他のエラー"}},
};
constexpr CtapStatusInfo kUnknownStatus{"UNKNOWN", "不明なステータス"};

struct ErrorRow {
  std::uint8_t code;
  std::string_view name;
};

constexpr ErrorRow kErrorRows[] = {
    {0x01, "CTAPHID_ERR_INVALID_CMD (無効なコマンド)"},
    {0x02, "CTAPHID_ERR_INVALID_PAR (無効なパラメータ)"},
    {0x03, "CTAPHID_ERR_INVALID_LEN (無効なデータ長)"},
    {0x04, "CTAPHID_ERR_INVALID_SEQ (無効なシーケンス番号)"},
    {0x05, "CTAPHID_ERR_REQ_TIMEOUT (リクエストタイムアウト)"},
    {0x06, "CTAPHID_ERR_BUSY (デバイスビジー)"},
    {0x0A, "CTAPHID_ERR_LOCK_REQUIRED (ロックが必要)"},
};
constexpr std::string_view kOtherError = "CTAPHID_ERR_OTHER (その他のエラー)";

}  // namespace

CtapStatusInfo ctap_status_info(std::uint8_t status) {
  const auto row = std::find_if(std::begin(kStatusRows), std::end(kStatusRows),
                                [status](const StatusRow& candidate) { return candidate.status == status; });
  return row == std::end(kStatusRows) ? kUnknownStatus : row->info;
}

std::string ctap_status_text(std::uint8_t status) {
  const CtapStatusInfo info = ctap_status_info(status);
  return std::string(ctap2::status_hex(status)) + " " + std::string(info.name) + " (" + std::string(info.description) +
         ")";
}

std::string_view ctaphid_error_name(std::uint8_t code) {
  const auto row = std::find_if(std::begin(kErrorRows), std::end(kErrorRows),
                                [code](const ErrorRow& candidate) { return candidate.code == code; });
  return row == std::end(kErrorRows) ? kOtherError : row->name;
}

}  // namespace qvd::console
