// The shell's own task commands: saving a file the page produced, and uninstalling.

#include "commands/save_binary_file.hpp"
#include "commands/uninstall_app.hpp"
#include "platform/user_file_grants.hpp"
#include "startup/command_table.hpp"

namespace zo {
namespace {

// The path and the data are checked for presence as text only; decoding and writing happen in the
// body, on the blocking pool. The process-wide grants are consulted when the body runs, not when
// it is planned.
qvd::Result<CommandBody> save_binary_file(CommandArgs& args, const CommandEnv&) {
  auto file_path = args.text("filePath");
  if (!file_path) return file_path.failure();
  auto data_base64 = args.text("dataBase64");
  if (!data_base64) return data_base64.failure();
  return CommandBody([file_path = std::move(*file_path), data_base64 = std::move(*data_base64)] {
    return commands::save_binary_file(platform::process_user_file_grants(), file_path, data_base64);
  });
}

qvd::Result<CommandBody> uninstall_app(CommandArgs& args, const CommandEnv& env) {
  auto keep_data = args.boolean("keepData");
  if (!keep_data) return keep_data.failure();
  // The uninstall context is copied so that the body does not depend on the borrowed `env`.
  return CommandBody([keep_data = *keep_data, context = env.app.uninstall] {
    return commands::uninstall_app(keep_data, context);
  });
}

}  // namespace

void add_shell_commands(std::vector<TaskCommand>& table) {
  table.push_back({"save_binary_file", save_binary_file});
  // Carries its own answer rule, unlike save_binary_file, which uses the default.
  table.push_back({"uninstall_app", uninstall_app, AnswerRule::uninstall});
}

}  // namespace zo
