#include "pipeline/dispatcher.hpp"

#include <algorithm>
#include <type_traits>

#include <fmt/format.h>

#include "pipeline/task_answer.hpp"
#include "qvd/text.hpp"

namespace zo::pipeline {
namespace {

std::string not_found_text(std::string_view name) {
  if (is_shell_service(name)) return fmt::format("shell service `{}` is not available", qvd::quoted_prefix(name));
  return fmt::format("Command {} not found", qvd::quoted_prefix(name));
}

// Runs a task's body, its arguments read, on the blocking pool; answers by the command's rule.
template <class Body>
void run_body(AsyncRuntime& runtime, AnswerRule rule, qvd::Result<Body> body, const Reply& reply) {
  if (!body) return reply.error(body.error());
  using Result = std::invoke_result_t<Body&>;
  runtime.run_blocking<Result>(std::move(*body), [rule, reply](JobOutcome<Result> outcome) {
    answer_task(rule, std::move(outcome), reply);
  });
}

}  // namespace

bool is_shell_service(std::string_view command) { return command.starts_with(kShellServicePrefix); }

CommandDispatcher::CommandDispatcher(AsyncRuntime& runtime, std::vector<Route> routes)
    : runtime_(runtime), routes_(std::make_shared<const std::vector<Route>>(std::move(routes))) {}

const Route* CommandDispatcher::find(std::string_view name) const {
  const auto found =
      std::find_if(routes_->begin(), routes_->end(), [&](const Route& route) { return route.spec->name == name; });
  return found == routes_->end() ? nullptr : &*found;
}

void CommandDispatcher::dispatch(std::string name, qvd::Json args, Reply reply) const {
  const Route* route = find(name);
  if (route == nullptr) return reply.error(not_found_text(name));
  if (const auto* read = std::get_if<Route::MainReader>(&route->read)) {
    return run_at_once(*route, *read, std::move(args), reply);
  }
  start_task(*route, std::move(args), std::move(reply));
}

void CommandDispatcher::run_at_once(const Route& route, const Route::MainReader& read, qvd::Json args,
                                    const Reply& reply) {
  CommandArgs command_args(route.spec->name, std::move(args), route.spec->rejections);
  const qvd::Result<MainBody> body = read(command_args);
  if (!body) return reply.error(body.error());
  (*body)(reply);
}

void CommandDispatcher::start_task(const Route& route, qvd::Json args, Reply reply) const {
  runtime_.spawn([&runtime = runtime_, routes = routes_, &route, args = std::move(args), reply]() mutable {
    CommandArgs command_args(route.spec->name, std::move(args), route.spec->rejections);
    if (const auto* read = std::get_if<Route::TaskReader>(&route.read)) {
      return run_body(runtime, route.spec->answer, (*read)(command_args), reply);
    }
    run_body(runtime, route.spec->answer, std::get<Route::WrittenTaskReader>(route.read)(command_args), reply);
  });
}

}  // namespace zo::pipeline
