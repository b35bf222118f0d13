#include "ledger/template_commands.hpp"

#include <chrono>

#include "app_log/operation_result.hpp"
#include "ledger/ledger_files.hpp"
#include "ledger/ledger_template_json.hpp"
#include "ledger/template_save.hpp"
#include "support/utc_time.hpp"

namespace zo::ledger {
namespace {

using pipeline::CommandArgs;
using pipeline::TaskBody;
namespace arg = pipeline::arg;

constexpr std::string_view kTemplateShape = "struct LedgerTemplate";

qvd::Result<qvd::Json> answer(const qvd::Result<LedgerTemplate>& ledger_template) {
  if (!ledger_template) return ledger_template.failure();
  return to_json(*ledger_template);
}

qvd::Result<TaskBody> get_ledger_template(CommandArgs&, const TemplateCommandEnv& env) {
  return TaskBody([data_folder = env.data_folder]() {
    return answer(app_log::log_operation_failure("Load ledger template", load_ledger_template(data_folder)));
  });
}

qvd::Result<TaskBody> save_ledger_template_command(CommandArgs& args, const TemplateCommandEnv& env) {
  auto request = args.record("template", kTemplateShape, read_ledger_template_value);
  if (!request) return request.failure();
  return TaskBody([data_folder = env.data_folder, request = std::move(*request)]() {
    return answer(app_log::log_operation_result("Save ledger template", save_ledger_template(data_folder, request)));
  });
}

}  // namespace

qvd::Result<LedgerTemplate> save_ledger_template(const DataFolder& data_folder, const LedgerTemplate& request) {
  const LedgerFiles files(data_folder);
  auto stored = files.load_ledger_template();
  if (!stored) return stored.failure();
  auto next = next_ledger_template(*stored, request.fields, support::rfc3339_utc(std::chrono::system_clock::now()));
  if (!next) return next.failure();
  if (auto written = files.write_ledger_template(*next); !written) return written.failure();
  return next;
}

const std::vector<TemplateCommand>& template_commands() {
  static const std::vector<TemplateCommand> table = {
      {"get_ledger_template", {}, get_ledger_template},
      {"save_ledger_template", {arg::record("template", kTemplateShape)}, save_ledger_template_command},
  };
  return table;
}

}  // namespace zo::ledger
