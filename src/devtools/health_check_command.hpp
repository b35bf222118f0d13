#pragma once
// run_health_check: the health check of the selected key, matched against the ledger and
// completed with what the stored metadata says about the key's model. Its progress reaches the
// window as health-check-progress events while the key is examined.

#include <vector>

#include "device/commands/device_commands.hpp"
#include "ledger/ledger_paths.hpp"
#include "qvd/requests.hpp"

namespace zo::devtools {

pipeline::Command<device::DeviceCommandEnv> health_check_command();

// What the device side knows of the ledger: every record of keys.json in file order. A ledger
// that cannot be read is logged ("Load key ledger failed: {}") and taken as empty.
std::vector<qvd::HealthCheckLedgerEntry> read_health_ledger_entries(const ledger::DataFolder& data_folder);

}  // namespace zo::devtools
