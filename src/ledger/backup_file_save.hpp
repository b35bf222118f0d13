#pragma once
// Saving a backup's text, made by an export, where the user chose in the save dialog.

#include <string>

#include "platform/user_file_grants.hpp"
#include "qvd/json.hpp"
#include "qvd/result.hpp"

namespace zo::ledger {

// Refuses a path the save dialog did not answer in this run or that holds a control character,
// and a text larger than the import accepts (kMaxBackupFileBytes),
// creates a missing parent folder ("保存先ディレクトリの作成に失敗しました: {}"), and replaces
// the file whole with `content` through a temporary file, so a failed save leaves an existing
// file as it was ("バックアップファイルの保存に失敗しました ({path}): {reason}", the path quoted
// as qvd::quoted_prefix). Answers null; logged as "Save backup file".
qvd::Result<qvd::Json> save_backup_file(platform::UserFileGrants& grants, const std::string& file_path,
                                        const std::string& content);

}  // namespace zo::ledger
