#pragma once
// How a command task answers the page once its body has run on the blocking pool.

#include <string_view>

#include "pipeline/command_channel.hpp"
#include "qvd/json.hpp"
#include "qvd/result.hpp"
#include "runtime/async_runtime.hpp"

namespace zo {

// How a task answers.
enum class AnswerRule {
  // The body's result or error text; a body that did not complete: "タスク実行エラー: {}".
  body_outcome,
  // The same, but a body that did not complete: "アンインストール処理に失敗しました: {}".
  uninstall,
  // null, whatever the body did (the cancel requests never fail).
  always_null,
};

inline constexpr std::string_view kTaskFailedLeadIn = "タスク実行エラー: ";
inline constexpr std::string_view kUninstallFailedLeadIn = "アンインストール処理に失敗しました: ";

// By the command's rule: the result, written as compact JSON (a result that cannot be written
// answers the JSON writer's message), or the body's error text unchanged, or for a body that
// did not complete the lead-in of its rule with the description; always null for the cancel
// requests.
void answer_task(AnswerRule rule, JobOutcome<qvd::Result<qvd::Json>> outcome, const pipeline::Reply& reply);

}  // namespace zo
