#pragma once
// Failure texts of finding and opening keys, and of the service itself. The coded texts
// (SELECTED_DEVICE_GONE, MULTIPLE_DEVICES) live with the rest of the coded vocabulary.

#include <string_view>

#include "fido/coded_texts.hpp"

namespace qvd::fido {

inline constexpr std::string_view kNoKeyConnected = "FIDO セキュリティキーが接続されていません。";
inline constexpr std::string_view kOpenFailedLeadIn = "セキュリティキーのオープンに失敗しました: ";
inline constexpr std::string_view kHidInitFailedLeadIn = "HID API 初期化失敗: ";
inline constexpr std::string_view kInternalErrorLeadIn = "デバイス処理で内部エラーが発生しました: ";

}  // namespace qvd::fido
