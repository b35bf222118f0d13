#include "commands/save_binary_file.hpp"

#include <fmt/format.h>

#include "app_log/operation_result.hpp"
#include "commands/chosen_file.hpp"
#include "qvd/text.hpp"
#include "support/base64.hpp"

namespace zo::commands {
namespace {

qvd::Failure save_failure(const std::string& file_path, std::string_view reason) {
  return qvd::fail(fmt::format("ファイルの保存に失敗しました ({}): {}", qvd::quoted_prefix(file_path), reason));
}

}  // namespace

qvd::Result<qvd::Json> save_binary_file_blocking(platform::UserFileGrants& grants, const std::string& file_path,
                                                 std::string_view data_base64) {
  const auto claim = ChosenFile::claim(grants, file_path);
  if (const auto* refusal = std::get_if<ChosenFileRefusal>(&claim)) return save_failure(file_path, refusal_reason(*refusal));
  if (support::canonical_base64_decoded_size(data_base64) > kMaxSavedFileBytes) return qvd::fail("ファイルが大きすぎます。");
  const auto bytes = support::decode_canonical_base64(data_base64);
  if (!bytes) return qvd::fail("ファイルのデータの形式が正しくありません。");

  const qvd::Result<void> written = std::get<ChosenFile>(claim).write(*bytes);
  if (!written.ok()) return save_failure(file_path, written.error());
  return qvd::Json(nullptr);
}

qvd::Result<qvd::Json> save_binary_file(platform::UserFileGrants& grants, const std::string& file_path,
                                        std::string_view data_base64) {
  return app_log::log_operation_result("Save file", save_binary_file_blocking(grants, file_path, data_base64));
}

}  // namespace zo::commands
