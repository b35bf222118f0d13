#include "startup/command_table.hpp"

#include <vector>

namespace zo {
namespace {

std::vector<TaskCommand> build_task_table() {
  std::vector<TaskCommand> table;
  add_shell_commands(table);
  add_device_commands(table);
  add_unbuilt_commands(table);
  add_mds_commands(table);
  return table;
}

std::vector<std::string_view> build_name_list() {
  std::vector<std::string_view> names{kExitAppCommand, kWriteFrontendLogCommand};
  for (const TaskCommand& command : task_commands()) names.push_back(command.name);
  return names;
}

}  // namespace

std::span<const TaskCommand> task_commands() {
  static const std::vector<TaskCommand> table = build_task_table();
  return table;
}

std::span<const std::string_view> command_names() {
  static const std::vector<std::string_view> names = build_name_list();
  return names;
}

}  // namespace zo
