#pragma once
// execute_ctap_command: one raw console exchange with the selected key. The key's keep-alives
// reach the window as "ctap-keepalive" events while the command runs.

#include "device/commands/device_commands.hpp"
#include "pipeline/command.hpp"

namespace zo::devtools {

qvd::Result<pipeline::TaskBody> execute_ctap_command(pipeline::CommandArgs& args, const device::DeviceCommandEnv& env);

}  // namespace zo::devtools
