#pragma once
// The ledger template's commands: get_ledger_template answers the stored template (the empty
// one when none is stored) and logs only a failure ("Load ledger template");
// save_ledger_template checks and stores the editor's template and answers it as stored,
// logging its outcome ("Save ledger template").

#include <vector>

#include "ledger/ledger_paths.hpp"
#include "ledger/ledger_template.hpp"
#include "pipeline/command.hpp"

namespace zo::ledger {

struct TemplateCommandEnv {
  DataFolder data_folder;
};

using TemplateCommand = pipeline::Command<TemplateCommandEnv>;

const std::vector<TemplateCommand>& template_commands();

// The save's body: under the ledger lock, loads the stored template, takes the time stamp, makes
// the next template (template_save.hpp) and writes it. Nothing is written when a check fails.
qvd::Result<LedgerTemplate> save_ledger_template(const DataFolder& data_folder, const LedgerTemplate& request);

}  // namespace zo::ledger
