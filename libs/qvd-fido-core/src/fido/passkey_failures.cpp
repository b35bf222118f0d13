#include "fido/passkey_failures.hpp"

#include "fido/rule_needles.hpp"

namespace qvd::fido {
namespace {

constexpr Rule kNoCredentialsRuleTable[] = {
    {kStatusNeedles<ctap2::kErrNoCredentials>, {AnswerKind::NothingStored}},
};

}  // namespace

constinit const RuleList kRelyingPartyListingRules{kNoCredentialsRuleTable,
                                                   {AnswerKind::LeadIn, kRelyingPartyListingFailedLeadIn}};
constinit const RuleList kRelyingPartyCredentialsRules{kNoCredentialsRuleTable, {AnswerKind::Unchanged}};
constinit const RuleList kPasskeyCountRules{kNoCredentialsRuleTable, {AnswerKind::LeadIn, kPasskeyCountFailedLeadIn}};

}  // namespace qvd::fido
