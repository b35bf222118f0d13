#include "fido/failure_rules.hpp"

namespace qvd::fido {
namespace {

bool contains_any(std::string_view text, std::span<const std::string_view> needles) {
  for (const std::string_view needle : needles) {
    if (text.find(needle) != std::string_view::npos) return true;
  }
  return false;
}

Resolution answer_with(const Answer& answer, const Failure& failure) {
  switch (answer.kind) {
    case AnswerKind::Text:
      return {answer.kind, reworded(failure, std::string(answer.text))};
    case AnswerKind::LeadIn:
      return {answer.kind, with_lead_in(answer.text, failure)};
    case AnswerKind::Unchanged:
      return {answer.kind, failure};
    case AnswerKind::NothingStored:
    case AnswerKind::TryOtherCommand:
      break;
  }
  return {answer.kind, reworded(failure, {})};
}

}  // namespace

std::string fill_slots(std::string_view text, std::initializer_list<std::string_view> values) {
  std::string filled;
  std::size_t from = 0;
  for (const std::string_view value : values) {
    const std::size_t slot = text.find("{}", from);
    if (slot == std::string_view::npos) break;
    filled.append(text.substr(from, slot - from)).append(value);
    from = slot + 2;
  }
  return filled.append(text.substr(from));
}

std::string fill_lead_in(std::string_view lead_in, std::string_view failure_text) {
  return fill_slots(lead_in, {failure_text});
}

Failure with_lead_in(std::string_view lead_in, Failure failure) {
  std::string text = fill_lead_in(lead_in, failure.text);
  return reworded(std::move(failure), std::move(text));
}

Resolution resolve_failure(const Failure& failure, const RuleList& rules) {
  for (const Rule& rule : rules.rules) {
    if (contains_any(failure.text, rule.needles)) return answer_with(rule.answer, failure);
  }
  return answer_with(rules.fallback, failure);
}

}  // namespace qvd::fido
