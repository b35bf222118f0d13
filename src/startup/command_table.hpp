#pragma once
// Every command the page may call, each declared beside its subsystem, and every event the
// window receives. The table's order: the shell's own commands (exit, the front end's log,
// saving, uninstall), the key commands, ledger and backup, diagnostics and developer tools,
// metadata, and the shell services ("plugin:…").

#include <string_view>
#include <vector>

#include "device/client.hpp"
#include "pipeline/command.hpp"
#include "pipeline/contract.hpp"
#include "startup/app_link.hpp"

namespace zo {

// Every command, in table order.
std::vector<const pipeline::CommandSpec*> command_specs();

// The names of the page's 54 commands: all but the shell services.
std::vector<std::string_view> command_names();

std::vector<pipeline::EventSpec> event_specs();

// Every command bound to what its body uses. Without desktop services (`app.desktop` empty)
// the shell services are left out.
std::vector<pipeline::Route> command_routes(device::DeviceClient& client, const AppLink& app);

}  // namespace zo
