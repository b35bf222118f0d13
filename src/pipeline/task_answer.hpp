#pragma once
// How a command task answers the page once its body has run on the blocking pool.

#include <string_view>

#include "pipeline/command.hpp"
#include "pipeline/command_channel.hpp"
#include "qvd/json.hpp"
#include "qvd/result.hpp"
#include "runtime/async_runtime.hpp"

namespace zo::pipeline {

inline constexpr std::string_view kTaskFailedLeadIn = "タスク実行エラー: ";
inline constexpr std::string_view kUninstallFailedLeadIn = "アンインストール処理に失敗しました: ";

// By the command's rule: the result, written as compact JSON (a result that cannot be written
// answers the JSON writer's message), or the body's error text unchanged, or for a body that
// did not complete the lead-in of its rule with the description; always null for the cancel
// requests.
void answer_task(AnswerRule rule, JobOutcome<qvd::Result<qvd::Json>> outcome, const Reply& reply);
// The same for a result the body wrote itself, which is passed on as written.
void answer_task(AnswerRule rule, JobOutcome<qvd::Result<WrittenJson>> outcome, const Reply& reply);

}  // namespace zo::pipeline
