#pragma once
// The commands only a developer may run (the raw CTAP console, the file reader, the JWT and
// CBOR tools) answer kDeveloperModeOffText while developer mode is off, before they read an
// argument, so nothing of them reaches a key or a file. The page lists their screen only while
// developer mode is on; the back end holds the same line for a script that calls them anyway.

#include <string>
#include <utility>

#include "device/commands/device_commands.hpp"
#include "pipeline/command.hpp"
#include "platform/developer_mode.hpp"

namespace zo::devtools {

template <class Plan>
auto developer_only(Plan plan) {
  return [plan = std::move(plan)](pipeline::CommandArgs& args,
                                  const device::DeviceCommandEnv& env) -> qvd::Result<pipeline::TaskBody> {
    if (!platform::process_developer_mode().is_on()) {
      return qvd::fail(std::string(platform::kDeveloperModeOffText));
    }
    return plan(args, env);
  };
}

}  // namespace zo::devtools
