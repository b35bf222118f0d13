/*
 * Builds the command table on the first call and hands out the same one afterwards.
 */
#include "ledger/ledger_commands.hpp"

namespace zo::ledger {

const std::vector<LedgerCommand>& ledger_commands() {
  static const std::vector<LedgerCommand> table = [] {
    std::vector<LedgerCommand> commands;
    // The order of these calls decides the table's order.
    add_record_commands(commands);
    add_registration_commands(commands);
    add_identification_commands(commands);
    add_backup_commands(commands);
    add_csv_export_command(commands);
    return commands;
  }();
  return table;
}

}  // namespace zo::ledger
