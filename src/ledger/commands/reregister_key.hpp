#pragma once
// Re-registration's plan, which the registration family declares beside register_key.

#include "ledger/ledger_commands.hpp"

namespace zo::ledger {

// Arguments recordId, pin (optional) and allowModelMismatch.
qvd::Result<pipeline::TaskBody> reregister_key(pipeline::CommandArgs& args, const LedgerCommandEnv& env);

}  // namespace zo::ledger
