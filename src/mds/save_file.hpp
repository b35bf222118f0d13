#pragma once
// How the metadata files are written: whole, by way of a temporary file in the same folder and
// a rename, so that a reader sees either the old file or the new one.

#include <filesystem>
#include <string_view>

#include "qvd/result.hpp"

namespace zo::mds {

// Creates the missing folders above `path` (0700; "保存先フォルダを作成できません: {}"), then
// replaces the file ("ファイルを保存できません: {}"), each with the system's error text. A
// failed write leaves the old file as it was and no temporary file behind.
qvd::Result<void> save_file_atomically(const std::filesystem::path& path, std::string_view bytes);

}  // namespace zo::mds
