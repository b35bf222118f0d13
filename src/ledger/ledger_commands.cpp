#include "ledger/ledger_commands.hpp"

#include "pipeline/not_implemented.hpp"

namespace zo::ledger {

const std::vector<LedgerCommand>& ledger_commands() {
  static const std::vector<LedgerCommand> table = [] {
    using pipeline::not_implemented;
    namespace arg = pipeline::arg;
    std::vector<LedgerCommand> commands;
    add_record_commands(commands);
    add_registration_commands(commands);
    add_identification_commands(commands);
    add_backup_commands(commands);
    const std::vector<LedgerCommand> not_built = {
        not_implemented<LedgerCommandEnv>("export_ledger_csv", {arg::text("filePath"), arg::text_list("headers"),
                                                                arg::record("labels", "struct CsvLabels")}),
    };
    commands.insert(commands.end(), not_built.begin(), not_built.end());
    return commands;
  }();
  return table;
}

}  // namespace zo::ledger
