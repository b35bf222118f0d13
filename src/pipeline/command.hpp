#pragma once
// One command of the page, declared once beside the subsystem whose body it runs: its name,
// its arguments (arg_spec.hpp), where it runs and how it answers, and its plan. The plan reads
// the arguments, in the order declared, into a body, or answers the first argument's
// rejection; it is given the environment of its subsystem's commands (the device client, the
// window's desktop services, …). A subsystem declares its commands as a table:
//
//   const std::vector<Command<NoEnvironment>>& mds_commands() {
//     static const std::vector<Command<NoEnvironment>> table = {
//         {"lookup_mds", {arg::text("aaguid")}, lookup_mds},  // (CommandArgs&, const NoEnvironment&)
//     };
//     return table;
//   }
//
// and start-up binds each table to its environment (add_routes) for the dispatcher.
//
// Where a command runs follows from its plan's body:
//   - task: the body runs on the blocking pool and answers a result (a task on the async
//     runtime reads the arguments first, so the main thread never waits for one); a body whose
//     answer is large (the ledger's list) may answer it as JSON text it wrote itself;
//   - main: the body runs at once on the calling (main) thread and answers through the reply,
//     possibly later (a dialog).

#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "pipeline/arg_spec.hpp"
#include "pipeline/command_args.hpp"
#include "pipeline/command_channel.hpp"
#include "qvd/json.hpp"
#include "qvd/result.hpp"

namespace zo::pipeline {

// A task's body with its arguments read: the result as JSON, or an error text. May block.
using TaskBody = std::function<qvd::Result<qvd::Json>()>;
// A task's body that writes its result itself (WrittenJson). May block.
using WrittenTaskBody = std::function<qvd::Result<WrittenJson>()>;
// A main-thread body with its arguments read: answers through the reply, now or later.
using MainBody = std::function<void(const Reply& reply)>;

enum class Runs { main, task };

// How a task answers.
enum class AnswerRule {
  // The body's result or error text; a body that did not complete: "タスク実行エラー: {}".
  body_outcome,
  // The same, but a body that did not complete: "アンインストール処理に失敗しました: {}".
  uninstall,
  // null, whatever the body did (the cancel requests never fail).
  always_null,
};

struct CommandSpec {
  std::string_view name;
  std::vector<ArgSpec> args;  // in reading order
  Runs runs = Runs::task;
  AnswerRule answer = AnswerRule::body_outcome;
  RejectionForm rejections = RejectionForm::reasoned;
};

// The environment of commands whose bodies need nothing from start-up.
struct NoEnvironment {};

template <class Env>
struct Command {
  using Environment = Env;
  using TaskPlan = std::function<qvd::Result<TaskBody>(CommandArgs& args, const Env& env)>;
  using WrittenTaskPlan = std::function<qvd::Result<WrittenTaskBody>(CommandArgs& args, const Env& env)>;
  using MainPlan = std::function<qvd::Result<MainBody>(CommandArgs& args, const Env& env)>;

  Command(std::string_view name, std::vector<ArgSpec> args, TaskPlan plan, AnswerRule answer = AnswerRule::body_outcome)
      : spec{name, std::move(args), Runs::task, answer}, plan(std::move(plan)) {}
  Command(std::string_view name, std::vector<ArgSpec> args, WrittenTaskPlan plan)
      : spec{name, std::move(args), Runs::task, AnswerRule::body_outcome}, plan(std::move(plan)) {}
  Command(std::string_view name, std::vector<ArgSpec> args, MainPlan plan,
          RejectionForm rejections = RejectionForm::reasoned)
      : spec{name, std::move(args), Runs::main, AnswerRule::body_outcome, rejections}, plan(std::move(plan)) {}

  CommandSpec spec;
  std::variant<TaskPlan, WrittenTaskPlan, MainPlan> plan;
};

// A command bound to its environment: what the dispatcher runs.
struct Route {
  using TaskReader = std::function<qvd::Result<TaskBody>(CommandArgs& args)>;
  using WrittenTaskReader = std::function<qvd::Result<WrittenTaskBody>(CommandArgs& args)>;
  using MainReader = std::function<qvd::Result<MainBody>(CommandArgs& args)>;

  const CommandSpec* spec;  // in its subsystem's table, which lives as long as the process
  std::variant<TaskReader, WrittenTaskReader, MainReader> read;
};

// Binds every command of `table` to `env`; a table without an environment (null) is not routed.
template <class Env>
void add_routes(std::vector<Route>& routes, const std::vector<Command<Env>>& table, std::shared_ptr<const Env> env) {
  if (!env) return;
  for (const Command<Env>& command : table) {
    std::visit(
        [&](const auto& plan) {
          using Plan = std::decay_t<decltype(plan)>;
          using Reader = std::function<std::invoke_result_t<const Plan&, CommandArgs&, const Env&>(CommandArgs&)>;
          routes.push_back(Route{&command.spec, Reader([plan, env](CommandArgs& args) { return plan(args, *env); })});
        },
        command.plan);
  }
}

}  // namespace zo::pipeline
