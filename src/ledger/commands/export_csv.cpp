/*
 * Exports the ledger as CSV to a file the user chose. The command first reads its arguments into a
 * CsvExport, then returns a task body that loads records and template, builds the whole text and
 * writes it last. A failure at any stage ends the export and is returned, so nothing is claimed or
 * written unless the text is complete.
 */
#include "ledger/commands/export_csv.hpp"

#include <fmt/format.h>

#include "app_log/operation_result.hpp"
#include "commands/chosen_file.hpp"
#include "ledger/ledger_commands.hpp"
#include "ledger/ledger_files.hpp"
#include "qvd/text.hpp"
#include "support/json_read.hpp"

namespace zo::ledger {
namespace {

using pipeline::CommandArgs;
using pipeline::TaskBody;
namespace arg = pipeline::arg;

// Shared by the argument table and read_export, so both name the same shape.
constexpr std::string_view kLabelsShape = "struct CsvLabels";

qvd::Failure save_failure(const std::string& file_path, std::string_view reason) {
  return qvd::fail(fmt::format("CSV ファイルの保存に失敗しました ({}): {}", qvd::quoted_prefix(file_path), reason));
}

// Claims the path through the grants before writing. A refused claim and a failed write both go
// through save_failure, so the user sees one wording with a different reason.
qvd::Result<void> write_csv(platform::UserFileGrants& grants, const std::string& file_path, std::string_view text) {
  const auto claim = commands::ChosenFile::claim(grants, file_path);
  if (const auto* refusal = std::get_if<commands::ChosenFileRefusal>(&claim)) {
    return save_failure(file_path, commands::refusal_reason(*refusal));
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const qvd::Result<void> written = std::get<commands::ChosenFile>(claim).write({bytes, text.size()});
  if (!written) return save_failure(file_path, written.error());
  return {};
}

qvd::Result<CsvLabels> read_labels(const qvd::Json& object) {
  CsvLabels labels;
  // Pairs each JSON member name with the field it fills; a new label needs a pair here and a field
  // in CsvLabels. The first member that cannot be read ends the loop.
  for (auto [name, field] : {std::pair{"yes", &labels.yes}, std::pair{"no", &labels.no},
                             std::pair{"archivedSuffix", &labels.archived_suffix}}) {
    auto text = json_read::member(object, name, json_read::text);
    if (!text) return text.failure();
    *field = std::move(*text);
  }
  return labels;
}

// Runs before the task body exists, so a bad argument fails the command without the ledger being
// loaded.
qvd::Result<CsvExport> read_export(CommandArgs& args) {
  auto file_path = args.text("filePath");
  if (!file_path) return file_path.failure();
  auto headers = args.text_list("headers");
  if (!headers) return headers.failure();
  auto labels = args.record("labels", kLabelsShape, read_labels);
  if (!labels) return labels.failure();
  return CsvExport{std::move(*file_path), std::move(*headers), std::move(*labels)};
}

qvd::Result<TaskBody> export_ledger_csv(CommandArgs& args, const LedgerCommandEnv& env) {
  auto request = read_export(args);
  if (!request) return request.failure();
  // The request is moved into the body, but env is held by reference and must outlive the task.
  return TaskBody([&env, request = std::move(*request)] {
    return app_log::log_operation_result(
        "Export ledger CSV",
        export_ledger_csv_blocking(env.data_folder, platform::process_user_file_grants(), request));
  });
}

}  // namespace

qvd::Result<qvd::Json> export_ledger_csv_blocking(const DataFolder& data_folder, platform::UserFileGrants& grants,
                                                  const CsvExport& request) {
  auto records = load_key_store(data_folder);
  if (!records) return records.failure();
  auto ledger_template = load_ledger_template(data_folder);
  if (!ledger_template) return ledger_template.failure();
  auto text = ledger_csv_text(*records, *ledger_template, request.headers, request.labels);
  if (!text) return text.failure();
  if (auto written = write_csv(grants, request.file_path, *text); !written) return written.failure();
  // Counts the loaded records, not lines of text, so the header row is not included.
  return qvd::Json(records->size());
}

void add_csv_export_command(std::vector<LedgerCommand>& table) {
  table.push_back({"export_ledger_csv",
                   {arg::text("filePath"), arg::text_list("headers"), arg::record("labels", kLabelsShape)},
                   export_ledger_csv});
}

}  // namespace zo::ledger
