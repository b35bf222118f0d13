#pragma once
// The commands of subsystems not in this build yet. Their arguments are read and checked as
// declared, so the page meets the same rejections it will meet later; the body answers
// kNotImplementedText (which the device service answers too, for its request kinds not yet
// built).

#include <string_view>
#include <vector>

#include "pipeline/command.hpp"

namespace zo::pipeline {

inline constexpr std::string_view kNotImplementedText = "この操作はまだ実装されていません。";

// Reads `arg` in the way its declaration names; the read value is dropped.
qvd::Result<void> read_declared(CommandArgs& args, const ArgSpec& arg);

// A task that reads `args` and answers kNotImplementedText.
template <class Env = NoEnvironment>
Command<Env> not_implemented(std::string_view name, std::vector<ArgSpec> args) {
  typename Command<Env>::TaskPlan plan = [args](CommandArgs& read, const Env&) -> qvd::Result<TaskBody> {
    for (const ArgSpec& arg : args) {
      if (qvd::Result<void> checked = read_declared(read, arg); !checked) return checked.failure();
    }
    return TaskBody([]() -> qvd::Result<qvd::Json> { return qvd::fail(std::string(kNotImplementedText)); });
  };
  return Command<Env>(name, std::move(args), std::move(plan));
}

}  // namespace zo::pipeline
