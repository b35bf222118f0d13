#pragma once
// The running application as the command bodies and the device monitor reach it: events to
// the window, the exit request, and what the uninstall needs to know of this process. The
// program makes one from the shell's AppHandle; tests put recorders in its place.

#include "commands/exit_app.hpp"
#include "commands/uninstall_app.hpp"
#include "device/app_events.hpp"
#include "platform/gtk/shell.hpp"

namespace zo {

struct AppLink {
  device::WindowEmit emit;
  commands::QuitApplication quit;
  commands::UninstallContext uninstall;
};

// Events and exit through `app` (both safe from any thread).
AppLink app_link(platform::AppHandle app, commands::UninstallContext uninstall);

}  // namespace zo
