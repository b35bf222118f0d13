#pragma once
// The developer commands' failure texts. Each lead-in is followed by the underlying reader's
// error in its structured form (error_forms.hpp); the page shows them unchanged.

#include <string_view>

namespace zo::devtools {

inline constexpr std::string_view kJwtPartCount =
    "JWT は 2 つまたは 3 つのパート (ヘッダー.ペイロード[.署名]) である必要があります";
inline constexpr std::string_view kJwtHeaderBase64 = "ヘッダーの base64url デコードに失敗しました: ";
inline constexpr std::string_view kJwtHeaderJson = "ヘッダー JSON のパースに失敗しました: ";
inline constexpr std::string_view kJwtPayloadBase64 = "ペイロードの base64url デコードに失敗しました: ";
inline constexpr std::string_view kJsonLeadIn = "JSON のパースに失敗しました: ";
inline constexpr std::string_view kEmptyInput = "入力データが空です";
inline constexpr std::string_view kHexLeadIn = "16進数文字列の解析に失敗しました: ";
inline constexpr std::string_view kNotBase64 = "有効な Base64 または Base64URL 文字列ではありません";
inline constexpr std::string_view kCborLeadIn = "CBOR のデコードに失敗しました: ";
// "ファイル '{path}' の読み込みに失敗しました: {error}"
inline constexpr std::string_view kFileReadOpen = "ファイル '";
inline constexpr std::string_view kFileReadClose = "' の読み込みに失敗しました: ";

}  // namespace zo::devtools
