/*
 * Rewrites failures of the playground's key operations into its own texts through two constant
 * rule lists, and passes on unchanged what no rule catches. Registration hands its failures to
 * resolve_failure with the shared list; authentication goes through
 * playground_authentication_failure, which first picks the list.
 */
#include "fido/playground_failures.hpp"

#include <algorithm>
#include <array>
#include <iterator>

#include "fido/coded_texts.hpp"
#include "fido/rule_needles.hpp"

namespace qvd::fido {
namespace {

using namespace ctap2;

constexpr Rule kPlaygroundRuleTable[] = {
    {kStatusNeedles<kErrPinRequired>, {AnswerKind::Text, kPinRequiredForOperation}},
    {kStatusNeedles<kErrCredentialExcluded>, {AnswerKind::Text, kPlaygroundExcluded}},
    {kStatusNeedles<kErrPinInvalid>, {AnswerKind::Text, kPinInvalid}},
    {kStatusNeedles<kErrPinBlocked>, {AnswerKind::Text, kPinBlocked}},
};

// The rules above come first: "no credentials" only answers what none of them caught.
constexpr auto kPlaygroundDiscoverableAuthenticationRuleTable = [] {
  // The size follows the shared table, with one slot more for the last rule, so a rule added above
  // reaches both lists without a change here.
  std::array<Rule, std::size(kPlaygroundRuleTable) + 1> rules{};
  std::copy(std::begin(kPlaygroundRuleTable), std::end(kPlaygroundRuleTable), rules.begin());
  rules.back() = {kStatusAnyCaseNeedles<kErrNoCredentials>, {AnswerKind::Text, kPlaygroundNoPasskey}};
  return rules;
}();

}  // namespace

constinit const RuleList kPlaygroundRules{kPlaygroundRuleTable, {AnswerKind::Unchanged}};
constinit const RuleList kPlaygroundDiscoverableAuthenticationRules{kPlaygroundDiscoverableAuthenticationRuleTable,
                                                                    {AnswerKind::Unchanged}};

Failure playground_authentication_failure(const Failure& failure, bool allowed_credentials_named) {
  // With named credentials the longer list is not used, so a "no credentials" status keeps its own
  // failure instead of the no-passkey text.
  const RuleList& rules = allowed_credentials_named ? kPlaygroundRules : kPlaygroundDiscoverableAuthenticationRules;
  return resolve_failure(failure, rules).failure;
}

}  // namespace qvd::fido
