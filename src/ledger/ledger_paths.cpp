/*
 * Builds the path of a ledger file, asking for the data folder anew each time and creating it
 * before the name is joined on.
 */
#include "ledger/ledger_paths.hpp"

#include <fmt/format.h>

#include "support/private_files.hpp"

namespace zo::ledger {
namespace {

qvd::Result<std::filesystem::path> file_in_data_folder(const DataFolder& data_folder, std::string_view name) {
  // Calling an empty std::function would throw, so that case becomes an ordinary failure and gets
  // the same lead-in below.
  auto folder = data_folder ? data_folder() : qvd::Result<std::filesystem::path>(qvd::fail("no data folder is known"));
  if (!folder) return qvd::fail(fmt::format("アプリデータディレクトリの取得に失敗しました: {}", folder.error()));
  // An error code tests true when it holds an error.
  if (const std::error_code error = support::create_private_folders(*folder)) {
    return qvd::fail(fmt::format("アプリデータディレクトリの作成に失敗しました: {}", error.message()));
  }
  return *folder / name;
}

}  // namespace

qvd::Result<std::filesystem::path> key_store_path(const DataFolder& data_folder) {
  return file_in_data_folder(data_folder, "keys.json");
}

qvd::Result<std::filesystem::path> ledger_template_path(const DataFolder& data_folder) {
  return file_in_data_folder(data_folder, "ledger_template.json");
}

}  // namespace zo::ledger
