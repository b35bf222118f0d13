#pragma once
// The diagnostics and developer-tool commands: the health check, the WebAuthn playground, the
// raw CTAP console and the developer commands (file text, JWT, CBOR). Not in this build yet:
// each reads its arguments as declared and answers the not-implemented text.

#include <vector>

#include "pipeline/command.hpp"

namespace zo::devtools {

using DevtoolsCommand = pipeline::Command<pipeline::NoEnvironment>;

const std::vector<DevtoolsCommand>& devtools_commands();

}  // namespace zo::devtools
