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
    add_csv_export_command(commands);
    const std::vector<LedgerCommand> not_built = {
        not_implemented<LedgerCommandEnv>("export_backup_password", {arg::secret("password")}),
        not_implemented<LedgerCommandEnv>("export_backup_hmac", {arg::optional_secret("pin")}),
        not_implemented<LedgerCommandEnv>("inspect_backup_file", {arg::text("backupContent")}),
        not_implemented<LedgerCommandEnv>("import_backup_password",
                                          {arg::text("backupContent"), arg::secret("password")}),
        not_implemented<LedgerCommandEnv>("import_backup_hmac",
                                          {arg::text("backupContent"), arg::optional_secret("pin")}),
        not_implemented<LedgerCommandEnv>("save_backup_file", {arg::text("filePath"), arg::text("content")}),
    };
    commands.insert(commands.end(), not_built.begin(), not_built.end());
    return commands;
  }();
  return table;
}

}  // namespace zo::ledger
