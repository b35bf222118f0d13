#pragma once
// The diagnostics and developer-tool commands: the health check, the WebAuthn playground, the
// raw CTAP console and the developer commands (file text, JWT, CBOR). They send their device
// requests through the key commands' environment (the device client, the window's events).

#include <vector>

#include "device/commands/device_commands.hpp"
#include "pipeline/command.hpp"

namespace zo::devtools {

using DevtoolsCommand = pipeline::Command<device::DeviceCommandEnv>;

const std::vector<DevtoolsCommand>& devtools_commands();

}  // namespace zo::devtools
