#pragma once
// The key ledger and backup commands: registered keys, registration and identification, the
// custom-field template, CSV export, and backup export, inspection and import. Not in this
// build yet: each reads its arguments as declared and answers the not-implemented text.

#include <vector>

#include "pipeline/command.hpp"

namespace zo::ledger {

using LedgerCommand = pipeline::Command<pipeline::NoEnvironment>;

const std::vector<LedgerCommand>& ledger_commands();

}  // namespace zo::ledger
