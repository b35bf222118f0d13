#pragma once
// The shell's own commands: exit and the front end's log lines, at once on the main thread;
// saving a file the page produced, and uninstalling, as tasks.

#include <vector>

#include "commands/exit_app.hpp"
#include "commands/uninstall_app.hpp"
#include "pipeline/command.hpp"

namespace zo::commands {

// What the shell commands' bodies use.
struct ShellCommandEnv {
  QuitApplication quit;
  UninstallContext uninstall;
};

using ShellCommand = pipeline::Command<ShellCommandEnv>;

const std::vector<ShellCommand>& shell_commands();

}  // namespace zo::commands
