#pragma once
// The shell's own services, commands the page calls under the prefix "plugin:", each at once on
// the main thread:
//   plugin:app|name                  → the product name
//   plugin:app|version               → the version
//   plugin:app|playground_rp_id      → the relying-party id the playground works under
//   plugin:dialog|save               → the chosen path, or null when cancelled; the path may
//                                      then be written (UserFileGrants)
//   plugin:opener|open_url           → null; only URLs inside the opener scope
//   plugin:opener|reveal_item_in_dir → null; the file shown in the file manager, only a file
//                                      the program wrote in this run
//   plugin:devmode|status            → whether developer mode is on (developer_mode.hpp)
//   plugin:devmode|unlock            → whether this call switched developer mode on; refused
//                                      unless the window saw the unlock keys typed just before
//   plugin:devmode|lock              → null; developer mode is off
// Their argument rejections say only what was expected ("invalid args `url` for command
// `plugin:opener|open_url`: expected a string"); texts quote the page's URLs and paths only as
// qvd::quoted_prefix.

#include <string>
#include <vector>

#include "pipeline/command.hpp"
#include "pipeline/command_channel.hpp"
#include "platform/developer_mode.hpp"
#include "platform/save_dialog_options.hpp"
#include "platform/unlock_key_sequence.hpp"
#include "platform/user_file_grants.hpp"

namespace zo::platform {

// What the desktop does for the services; the GTK implementation lives with the window, tests
// use a fake. Each answers through the reply, possibly later.
class DesktopServices {
 public:
  virtual ~DesktopServices() = default;
  virtual void show_save_dialog(SaveDialogOptions options, pipeline::Reply reply) = 0;
  // Called only with URLs that passed the opener scope.
  virtual void open_url(std::string url, pipeline::Reply reply) = 0;
  virtual void reveal_item_in_dir(std::string path, pipeline::Reply reply) = 0;
};

// What the services' bodies use; `grants` learns the save dialog's answers.
struct ShellServiceEnv {
  DesktopServices& desktop;
  UserFileGrants& grants;
  DeveloperMode& developer_mode = process_developer_mode();
  UnlockKeySequence& unlock_keys = process_unlock_key_sequence();
};

using ShellService = pipeline::Command<ShellServiceEnv>;

const std::vector<ShellService>& shell_services();

}  // namespace zo::platform
