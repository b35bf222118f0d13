/*
 * Builds the link from the shell's handle; the emit and quit callbacks each hold their own copy of
 * it, so they may outlive this call.
 */
#include "startup/app_link.hpp"

#include "mds/mds_paths.hpp"

namespace zo {

AppLink app_link(platform::AppHandle app, commands::UninstallContext uninstall) {
  return AppLink{
      .emit = [app](std::string event, const qvd::Json& payload) { app.emit(std::move(event), payload); },
      .quit = [app](int exit_code) { app.quit(exit_code); },
      .uninstall = std::move(uninstall),
      .desktop = app.desktop_services(),
      .data_folder = mds::system_data_folder,
  };
}

}  // namespace zo
