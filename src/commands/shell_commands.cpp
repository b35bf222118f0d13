#include "commands/shell_commands.hpp"

#include "app_log/frontend_log.hpp"
#include "commands/save_binary_file.hpp"
#include "platform/user_file_grants.hpp"

namespace zo::commands {
namespace {

using pipeline::CommandArgs;
using pipeline::MainBody;
using pipeline::Reply;
using pipeline::TaskBody;
namespace arg = pipeline::arg;

qvd::Result<MainBody> exit_command(CommandArgs&, const ShellCommandEnv& env) {
  return MainBody([&quit = env.quit](const Reply& reply) {
    const qvd::Result<qvd::Json> answer = commands::exit_app(quit);
    if (!answer) return reply.error(answer.error());
    reply.ok(*answer);
  });
}

qvd::Result<MainBody> frontend_log_command(CommandArgs& args, const ShellCommandEnv&) {
  auto level = args.text("level");
  if (!level) return level.failure();
  auto message = args.text("message");
  if (!message) return message.failure();
  return MainBody([level = std::move(*level), message = std::move(*message)](const Reply& reply) {
    app_log::write_frontend_log(level, message);
    reply.ok(qvd::Json(nullptr));
  });
}

qvd::Result<TaskBody> save_binary_file_command(CommandArgs& args, const ShellCommandEnv&) {
  auto file_path = args.text("filePath");
  if (!file_path) return file_path.failure();
  auto data_base64 = args.text("dataBase64");
  if (!data_base64) return data_base64.failure();
  return TaskBody([file_path = std::move(*file_path), data_base64 = std::move(*data_base64)] {
    return commands::save_binary_file(platform::process_user_file_grants(), file_path, data_base64);
  });
}

qvd::Result<TaskBody> uninstall_command(CommandArgs& args, const ShellCommandEnv& env) {
  auto keep_data = args.boolean("keepData");
  if (!keep_data) return keep_data.failure();
  return TaskBody(
      [keep_data = *keep_data, context = env.uninstall] { return commands::uninstall_app(keep_data, context); });
}

}  // namespace

const std::vector<ShellCommand>& shell_commands() {
  static const std::vector<ShellCommand> table = {
      {"exit_app", {}, exit_command},
      {"write_frontend_log", {arg::text("level"), arg::text("message")}, frontend_log_command},
      {"save_binary_file", {arg::text("filePath"), arg::text("dataBase64")}, save_binary_file_command},
      {"uninstall_app", {arg::boolean("keepData")}, uninstall_command, pipeline::AnswerRule::uninstall},
  };
  return table;
}

}  // namespace zo::commands
