#pragma once
// The command dispatcher: the application's side of the page's command channel. Names are
// matched byte for byte against the 54 commands; anything else is answered
// "Command {name} not found", the name quoted as qvd::quoted_prefix does. exit_app and write_frontend_log run at once on the calling (main)
// thread; every other command becomes a task on the async runtime that reads its arguments
// and runs its body on the blocking pool, so the main thread never waits for one. Any number
// of tasks may run at once, and their answers may come in any order.

#include <memory>
#include <string>

#include "pipeline/command_channel.hpp"
#include "runtime/async_runtime.hpp"
#include "startup/command_table.hpp"

namespace zo {

class CommandDispatcher {
 public:
  // `runtime` and the env's client must outlive every task the dispatcher starts.
  CommandDispatcher(AsyncRuntime& runtime, CommandEnv env);

  // Answers through `reply`: at once, or later from the task.
  void dispatch(std::string name, qvd::Json args, pipeline::Reply reply) const;

 private:
  void exit_app(const pipeline::Reply& reply) const;
  static void write_frontend_log(qvd::Json args, const pipeline::Reply& reply);
  void start_task(const TaskCommand& command, qvd::Json args, pipeline::Reply reply) const;

  AsyncRuntime& runtime_;
  std::shared_ptr<const CommandEnv> env_;
};

}  // namespace zo
