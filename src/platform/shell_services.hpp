#pragma once
// The shell's own services, reached by command names beginning "plugin:":
//   plugin:app|name                  → the product name
//   plugin:app|version               → the version
//   plugin:dialog|save               → the chosen path, or null when cancelled; the path may
//                                      then be written (UserFileGrants)
//   plugin:opener|open_url           → null; only URLs inside the opener scope
//   plugin:opener|reveal_item_in_dir → null; the file shown in the file manager, only a file
//                                      the program wrote in this run
// Anything else under "plugin:" is refused. Texts quote the page's URLs and paths only as
// qvd::quoted_prefix.

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "pipeline/command_channel.hpp"
#include "platform/save_dialog_options.hpp"
#include "platform/user_file_grants.hpp"

namespace zo::platform {

inline constexpr std::string_view kShellServicePrefix = "plugin:";

bool is_shell_service(std::string_view command);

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

// Checks the arguments, the opener scope and the grants, then answers or hands over to the
// desktop; `grants` learns the save dialog's answers.
void call_shell_service(std::string_view command, const nlohmann::ordered_json& args, const pipeline::Reply& reply,
                        DesktopServices& desktop, UserFileGrants& grants = process_user_file_grants());

}  // namespace zo::platform
