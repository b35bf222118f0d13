#include "pipeline/task_answer.hpp"

#include <string>

namespace zo::pipeline {

void answer_task(AnswerRule rule, JobOutcome<qvd::Result<qvd::Json>> outcome, const Reply& reply) {
  if (rule == AnswerRule::always_null) return reply.ok(qvd::Json(nullptr));
  if (!outcome.value) {
    const std::string_view lead_in = rule == AnswerRule::uninstall ? kUninstallFailedLeadIn : kTaskFailedLeadIn;
    return reply.error(std::string(lead_in) + outcome.failure);
  }
  qvd::Result<qvd::Json>& result = *outcome.value;
  if (!result) return reply.error(result.error());
  try {
    (void)result->dump();
  } catch (const qvd::Json::exception& failure) {
    return reply.error(failure.what());
  }
  reply.ok(std::move(*result));
}

}  // namespace zo::pipeline
