#pragma once
// How an operation turns a failure of its key into its answer, where the product states the
// rule over the failure text: ordered rules, each a list of needles looked for in the text. The
// needles come from the CTAP status table and the coded texts (rule_needles.hpp), so they find
// exactly what the producers write. Every answer keeps the kind and status of the failure.
//
// The front end and later steps of the core find codes, "0x" statuses and CTAP error names in
// these texts by substring, so nothing here drops or rewords what a failure text carries: a
// fallback either keeps the text whole behind a lead-in or passes it on unchanged.

#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "qvd/result.hpp"

namespace qvd::fido {

// The text with its "{}" slots filled in order by `values`; a value is taken as it is, so a "{}"
// inside a key's name is never taken for a slot. Slots beyond the values stay as they are.
std::string fill_slots(std::string_view text, std::initializer_list<std::string_view> values);
// The lead-in with its first "{}" replaced by the failure text.
std::string fill_lead_in(std::string_view lead_in, std::string_view failure_text);
// The failure text whole behind a lead-in; what the failure means stays.
Failure with_lead_in(std::string_view lead_in, Failure failure);

// What a failure turns into.
enum class AnswerKind {
  Text,             // a fixed (coded) text replaces the failure
  LeadIn,           // the failure text whole behind a lead-in
  Unchanged,        // the failure text as it is
  NothingStored,    // not a failure: the operation answers its empty result (no items, zero count)
  TryOtherCommand,  // not a failure yet: the operation retries with its other command
};

struct Answer {
  AnswerKind kind = AnswerKind::Unchanged;
  std::string_view text;  // the fixed text or the lead-in; unused by the other kinds
};

// A rule matches when at least one needle occurs in the failure text (exact, case-sensitive).
struct Rule {
  std::span<const std::string_view> needles;
  Answer answer;
};

// Rules are tried in order, the first match answers; the fallback answers when none matches.
struct RuleList {
  std::span<const Rule> rules;
  Answer fallback;
};

struct Resolution {
  AnswerKind kind = AnswerKind::Unchanged;
  // The answer, with the kind and status of the failure it answers; the text is empty for
  // NothingStored and TryOtherCommand.
  Failure failure;

  bool is_failure() const {
    return kind == AnswerKind::Text || kind == AnswerKind::LeadIn || kind == AnswerKind::Unchanged;
  }
};

Resolution resolve_failure(const Failure& failure, const RuleList& rules);

}  // namespace qvd::fido
