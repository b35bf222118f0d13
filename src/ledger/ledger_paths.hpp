#pragma once
// Where the ledger's files lie: directly in the application data folder, which asking for a
// file's path creates (0700, with its missing parents), so that even a first read leaves the
// folder in place for the first write.

#include <filesystem>
#include <functional>
#include <string_view>

#include "qvd/result.hpp"

namespace zo::ledger {

// Where the application data folder is, or why it cannot be told. An empty function knows no
// folder: every ledger file operation then fails and nothing is written.
using DataFolder = std::function<qvd::Result<std::filesystem::path>()>;

// "<data folder>/keys.json" and "<data folder>/ledger_template.json". Fail with
// "アプリデータディレクトリの取得に失敗しました: {}" (no folder) or
// "アプリデータディレクトリの作成に失敗しました: {}" (creating it failed).
qvd::Result<std::filesystem::path> key_store_path(const DataFolder& data_folder);
qvd::Result<std::filesystem::path> ledger_template_path(const DataFolder& data_folder);

}  // namespace zo::ledger
