#pragma once
// The diagnostics and developer-tool commands: the health check, the WebAuthn playground, the
// raw CTAP console and the developer commands (file text, JWT, CBOR). The health check is built
// (health_check_command.hpp); the others are not in this build yet: each reads its arguments as
// declared and answers the not-implemented text. Their bodies reach the key through the device
// client, as the key commands do.

#include <vector>

#include "device/commands/device_commands.hpp"
#include "pipeline/command.hpp"

namespace zo::devtools {

using DevtoolsCommand = pipeline::Command<device::DeviceCommandEnv>;

const std::vector<DevtoolsCommand>& devtools_commands();

}  // namespace zo::devtools
