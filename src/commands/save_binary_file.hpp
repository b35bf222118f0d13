#pragma once
// Saving bytes the page produced (the training certificate's PDF) to the path the user chose
// in the save dialog. The page cannot write files; the bytes come as Base64 text.

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/user_file_grants.hpp"
#include "qvd/json.hpp"
#include "qvd/result.hpp"

namespace zo::commands {

// The most decoded bytes one save takes (32 MiB).
inline constexpr std::size_t kMaxSavedFileBytes = 33'554'432;

// The command body, for the blocking pool: refuses a path the save dialog did not answer in
// this run (`grants`) or that holds a control character, refuses data that would decode to more
// than kMaxSavedFileBytes (told from the text's length, before anything is decoded), decodes
// `data_base64` (canonical standard Base64 only), and replaces the file at `file_path` with the
// bytes (written beside it and renamed, so a failed save leaves an existing file as it was).
// Answers null, or one of the texts
//   "ファイルの保存に失敗しました ({path}): パスに制御文字が含まれています"
//   "ファイルの保存に失敗しました ({path}): 保存ダイアログで選ばれた場所ではありません"
//   "ファイルが大きすぎます。"
//   "ファイルのデータの形式が正しくありません。"
//   "ファイルの保存に失敗しました ({path}): {system's description}"
// where {path} is qvd::quoted_prefix of the path: at most 200 characters, controls escaped.
qvd::Result<qvd::Json> save_binary_file_blocking(platform::UserFileGrants& grants, const std::string& file_path,
                                                 std::string_view data_base64);

// The body with its outcome logged as the "Save file" operation: what the task answers.
qvd::Result<qvd::Json> save_binary_file(platform::UserFileGrants& grants, const std::string& file_path,
                                        std::string_view data_base64);

}  // namespace zo::commands
