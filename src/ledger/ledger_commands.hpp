#pragma once
// The key ledger and backup commands: registered keys, registration and identification, the
// custom-field template, CSV export, and backup export, inspection and import, a family each
// (in commands/).

#include <vector>

#include "device/client.hpp"
#include "ledger/ledger_paths.hpp"
#include "pipeline/command.hpp"

namespace zo::ledger {

// What the ledger commands' bodies use.
struct LedgerCommandEnv {
  device::DeviceClient& client;  // registration and identification ask the key
  DataFolder data_folder;        // where keys.json and the template lie
};

using LedgerCommand = pipeline::Command<LedgerCommandEnv>;

// Every ledger command, in table order: the families below, in this order, then the rest.
const std::vector<LedgerCommand>& ledger_commands();

void add_record_commands(std::vector<LedgerCommand>& table);          // list, edit, delete
void add_registration_commands(std::vector<LedgerCommand>& table);    // register, re-register
void add_identification_commands(std::vector<LedgerCommand>& table);  // with a touch, silently
void add_csv_export_command(std::vector<LedgerCommand>& table);       // the ledger as CSV
void add_backup_commands(std::vector<LedgerCommand>& table);          // export, inspect, import, save

}  // namespace zo::ledger
