/*
 * Writes a backup's text to the path chosen by the user, after a chain of checks that each end the
 * save. The path is claimed from the grants first, then the size is checked, then the parent
 * folder is made, and only then is the file written through the claimed ChosenFile. Since the
 * folder comes after both refusals, a refused save creates nothing on disk.
 */
#include "ledger/backup_file_save.hpp"

#include <filesystem>
#include <span>

#include <fmt/format.h>

#include "app_log/operation_result.hpp"
#include "commands/chosen_file.hpp"
#include "ledger/backup_envelope.hpp"
#include "qvd/text.hpp"

namespace zo::ledger {
namespace {

qvd::Failure save_failure(const std::string& file_path, std::string_view reason) {
  return qvd::fail(fmt::format("バックアップファイルの保存に失敗しました ({}): {}", qvd::quoted_prefix(file_path), reason));
}

qvd::Result<void> ensure_parent_folder(const std::filesystem::path& file) {
  const std::filesystem::path folder = file.parent_path();
  std::error_code error;
  // A bare file name has an empty parent and needs no folder. If the existence test itself fails
  // it answers false, and create_directories then sets `error` anew, so the creation's outcome is
  // the one reported.
  if (folder.empty() || std::filesystem::exists(folder, error)) return {};
  if (std::filesystem::create_directories(folder, error); error) {
    return qvd::fail(fmt::format("保存先ディレクトリの作成に失敗しました: {}", error.message()));
  }
  return {};
}

qvd::Result<qvd::Json> save(platform::UserFileGrants& grants, const std::string& file_path,
                            const std::string& content) {
  const auto claim = commands::ChosenFile::claim(grants, file_path);
  if (const auto* refusal = std::get_if<commands::ChosenFileRefusal>(&claim)) {
    return save_failure(file_path, commands::refusal_reason(*refusal));
  }
  // The import takes no more; a larger text is none that an export made.
  if (auto fits = support::check_written_size(content.size(), kMaxBackupFileBytes); !fits) {
    return save_failure(file_path, fits.error());
  }
  if (auto folder = ensure_parent_folder(file_path); !folder) return folder.failure();
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(content.data());
  // std::get throws unless the claim holds a ChosenFile, so the refusal has to be handled before
  // this point.
  if (auto written = std::get<commands::ChosenFile>(claim).write(std::span(bytes, content.size())); !written) {
    return save_failure(file_path, written.error());
  }
  return qvd::Json(nullptr);
}

}  // namespace

qvd::Result<qvd::Json> save_backup_file(platform::UserFileGrants& grants, const std::string& file_path,
                                        const std::string& content) {
  return app_log::log_operation_result("Save backup file", save(grants, file_path, content));
}

}  // namespace zo::ledger
