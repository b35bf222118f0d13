#include "pipeline/task_answer.hpp"

#include <optional>
#include <string>

#include "support/json_utf8.hpp"

namespace zo::pipeline {
namespace {

// The JSON writer's message for a result it cannot write. The answer is written once, on its
// way to the page; here it is only checked, and written only to take the writer's own words.
std::optional<std::string> writer_refusal(const qvd::Json& result) {
  if (support::holds_only_valid_utf8(result)) return std::nullopt;
  try {
    (void)result.dump();
  } catch (const qvd::Json::exception& failure) {
    return failure.what();
  }
  return std::nullopt;
}

// Answers what is not the body's result (a cancel request, a body that failed or did not
// complete); false when the result is left to answer.
template <class Value>
bool answered_without_result(AnswerRule rule, const JobOutcome<qvd::Result<Value>>& outcome, const Reply& reply) {
  if (rule == AnswerRule::always_null) {
    reply.ok(qvd::Json(nullptr));
  } else if (!outcome.value) {
    const std::string_view lead_in = rule == AnswerRule::uninstall ? kUninstallFailedLeadIn : kTaskFailedLeadIn;
    reply.error(std::string(lead_in) + outcome.failure);
  } else if (!*outcome.value) {
    reply.error(outcome.value->error());
  } else {
    return false;
  }
  return true;
}

}  // namespace

void answer_task(AnswerRule rule, JobOutcome<qvd::Result<qvd::Json>> outcome, const Reply& reply) {
  if (answered_without_result(rule, outcome, reply)) return;
  qvd::Json& result = **outcome.value;
  if (auto unwritable = writer_refusal(result)) return reply.error(std::move(*unwritable));
  reply.ok(std::move(result));
}

void answer_task(AnswerRule rule, JobOutcome<qvd::Result<WrittenJson>> outcome, const Reply& reply) {
  if (answered_without_result(rule, outcome, reply)) return;
  reply.ok_written(std::move(**outcome.value));
}

}  // namespace zo::pipeline
