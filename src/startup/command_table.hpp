#pragma once
// The page's 54 commands. Two run at once on the main thread (exit_app, write_frontend_log);
// the other 52 are tasks: each reads its arguments, in the order listed, into a body that runs
// on the blocking pool.

#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "device/client.hpp"
#include "pipeline/command_args.hpp"
#include "pipeline/task_answer.hpp"
#include "qvd/json.hpp"
#include "qvd/result.hpp"
#include "startup/app_link.hpp"

namespace zo {

inline constexpr std::string_view kExitAppCommand = "exit_app";
inline constexpr std::string_view kWriteFrontendLogCommand = "write_frontend_log";

// What a body may use: the device client and the running application.
struct CommandEnv {
  device::DeviceClient& client;
  AppLink app;
};

// A command body with its arguments read: the result as JSON, or an error text. May block.
using CommandBody = std::function<qvd::Result<qvd::Json>()>;

// Reads the arguments and binds them into the body, or answers the first argument's rejection.
using CommandPlan = std::function<qvd::Result<CommandBody>(CommandArgs& args, const CommandEnv& env)>;

struct TaskCommand {
  std::string_view name;
  CommandPlan plan;
  AnswerRule answer = AnswerRule::body_outcome;
};

// The 52 task commands, each name once.
std::span<const TaskCommand> task_commands();
// All 54 names: the two at-once commands and the tasks.
std::span<const std::string_view> command_names();

// The parts of the table, by the subsystem that owns the bodies.
void add_shell_commands(std::vector<TaskCommand>& table);       // file saving, uninstall
void add_device_commands(std::vector<TaskCommand>& table);      // key status, PIN, options, passkeys, fingerprints, reset
void add_mds_commands(std::vector<TaskCommand>& table);         // metadata status, lookups, update
void add_unbuilt_commands(std::vector<TaskCommand>& table);     // ledger and backup, diagnostics, developer tools

}  // namespace zo
