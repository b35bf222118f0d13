#pragma once
// dev_read_file_text: a whole text file, for files dropped on the window. Only a file the user
// dropped on the window in this run is read (UserFileGrants), so that an injected script cannot
// have the program read any file the user can (keys, /proc/self/environ). Only a regular file of
// at most 32 MiB is read (a FIFO or a device would otherwise block or fill memory; the
// metadata BLOB, some 6 MB, still loads), and it must be UTF-8.

#include <cstddef>
#include <string>

#include "platform/user_file_grants.hpp"
#include "qvd/result.hpp"

namespace zo::devtools {

inline constexpr std::size_t kFileTextLimit = std::size_t{32} << 20;

// Fails with "ファイル '{path}' の読み込みに失敗しました: {error}", the path quoted as a short
// prefix with control characters escaped.
qvd::Result<std::string> read_file_text(const platform::UserFileGrants& grants, const std::string& path);

}  // namespace zo::devtools
