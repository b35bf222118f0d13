#pragma once
// The command dispatcher: the application's side of the page's command channel, the one router
// of every command the page may call. Names are matched byte for byte against the routes;
// anything else is answered "Command {name} not found", or under the shell services' prefix
// "shell service `{name}` is not available", the name quoted as qvd::quoted_prefix does.
// A command that runs on the main thread reads its arguments and runs its body at once on the
// calling (main) thread; every other command becomes a task on the async runtime that reads its
// arguments and runs its body on the blocking pool, so the main thread never waits for one.
// Any number of tasks may run at once, and their answers may come in any order.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "pipeline/command.hpp"
#include "pipeline/command_channel.hpp"
#include "runtime/async_runtime.hpp"

namespace zo::pipeline {

// The shell's own services ("plugin:app|name", …) are named under this prefix.
inline constexpr std::string_view kShellServicePrefix = "plugin:";

bool is_shell_service(std::string_view command);

class CommandDispatcher {
 public:
  // `runtime`, and what the routes' environments refer to, must outlive every task the
  // dispatcher starts.
  CommandDispatcher(AsyncRuntime& runtime, std::vector<Route> routes);

  // Answers through `reply`: at once, or later from the task.
  void dispatch(std::string name, qvd::Json args, Reply reply) const;

 private:
  const Route* find(std::string_view name) const;
  static void run_at_once(const Route& route, const Route::MainReader& read, qvd::Json args, const Reply& reply);
  void start_task(const Route& route, qvd::Json args, Reply reply) const;

  AsyncRuntime& runtime_;
  std::shared_ptr<const std::vector<Route>> routes_;  // shared with the tasks under way
};

}  // namespace zo::pipeline
