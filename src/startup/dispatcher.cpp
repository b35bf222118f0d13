/*
 * Sends each page command down one of four paths: quitting, writing a log line, starting a task or
 * answering that the name is unknown. A task has two stages: its plan reads the arguments on the
 * runtime, then the body it returned runs on the blocking pool and the outcome goes to
 * answer_task. The environment is shared and const, so concurrent tasks do not change it under
 * each other.
 */
#include "startup/dispatcher.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "app_log/frontend_log.hpp"
#include "commands/exit_app.hpp"
#include "pipeline/task_answer.hpp"
#include "qvd/text.hpp"

namespace zo {
namespace {

// Gives a pointer into the table itself, or null for an unknown name. start_task keeps that row by
// reference in a queued task, so the table must not move while tasks run.
const TaskCommand* find_task(std::string_view name) {
  const std::span<const TaskCommand> table = task_commands();
  const auto found = std::find_if(table.begin(), table.end(), [&](const TaskCommand& command) { return command.name == name; });
  return found == table.end() ? nullptr : &*found;
}

}  // namespace

CommandDispatcher::CommandDispatcher(AsyncRuntime& runtime, CommandEnv env)
    : runtime_(runtime), env_(std::make_shared<const CommandEnv>(std::move(env))) {}

void CommandDispatcher::dispatch(std::string name, qvd::Json args, pipeline::Reply reply) const {
  if (name == kExitAppCommand) return exit_app(reply);
  if (name == kWriteFrontendLogCommand) return write_frontend_log(std::move(args), reply);
  if (const TaskCommand* command = find_task(name)) return start_task(*command, std::move(args), std::move(reply));
  reply.error(fmt::format("Command {} not found", qvd::quoted_prefix(name)));
}

void CommandDispatcher::exit_app(const pipeline::Reply& reply) const {
  const qvd::Result<qvd::Json> answer = commands::exit_app(env_->app.quit);
  if (!answer) return reply.error(answer.error());
  reply.ok(*answer);
}

// Both arguments are read before anything is logged, so a call with a usable level but a bad
// message leaves no log line.
void CommandDispatcher::write_frontend_log(qvd::Json args, const pipeline::Reply& reply) {
  const CommandArgs read(kWriteFrontendLogCommand, std::move(args));
  const qvd::Result<std::string> level = read.text("level");
  if (!level) return reply.error(level.error());
  const qvd::Result<std::string> message = read.text("message");
  if (!message) return reply.error(message.error());
  app_log::write_frontend_log(*level, *message);
  reply.ok(qvd::Json(nullptr));
}

void CommandDispatcher::start_task(const TaskCommand& command, qvd::Json args, pipeline::Reply reply) const {
  runtime_.spawn([&runtime = runtime_, env = env_, &command, args = std::move(args), reply]() mutable {
    CommandArgs read(command.name, std::move(args));
    qvd::Result<CommandBody> body = command.plan(read, *env);
    // A rejected argument ends the task here, without taking a thread of the blocking pool.
    if (!body) return reply.error(body.error());
    runtime.run_blocking<qvd::Result<qvd::Json>>(
        std::move(*body), [rule = command.answer, reply](JobOutcome<qvd::Result<qvd::Json>> outcome) {
          answer_task(rule, std::move(outcome), reply);
        });
  });
}

}  // namespace zo
