#pragma once
// The playground's commands: each reads its `request` and sends the device request of the same
// name with the discarding sink (the playground reports no progress).

#include "device/commands/device_commands.hpp"
#include "pipeline/command.hpp"

namespace zo::devtools {

using pipeline::CommandArgs;
using pipeline::TaskBody;

qvd::Result<TaskBody> playground_register(CommandArgs& args, const device::DeviceCommandEnv& env);
qvd::Result<TaskBody> playground_authenticate(CommandArgs& args, const device::DeviceCommandEnv& env);
qvd::Result<TaskBody> playground_pin_requirement(CommandArgs& args, const device::DeviceCommandEnv& env);

}  // namespace zo::devtools
