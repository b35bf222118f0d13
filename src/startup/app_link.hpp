#pragma once
// The running application as the command bodies and the device monitor reach it: events to
// the window, the exit request, what the uninstall needs to know of this process, and the
// desktop services of the window. The program makes one from the shell's AppHandle; tests put
// recorders in its place.

#include <memory>

#include "commands/exit_app.hpp"
#include "commands/uninstall_app.hpp"
#include "device/app_events.hpp"
#include "device/fingerprint_names.hpp"
#include "platform/gtk/shell.hpp"
#include "platform/shell_services.hpp"

namespace zo {

struct AppLink {
  device::WindowEmit emit;
  commands::QuitApplication quit;
  commands::UninstallContext uninstall;
  std::shared_ptr<platform::DesktopServices> desktop;  // none: the shell services are not offered
  device::DataFolder data_folder;  // none: nothing is kept in the application data folder
};

// Events and exit through `app` (both safe from any thread), its desktop services.
AppLink app_link(platform::AppHandle app, commands::UninstallContext uninstall);

}  // namespace zo
