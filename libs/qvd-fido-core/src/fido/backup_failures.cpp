#include "fido/backup_failures.hpp"

#include "fido/coded_texts.hpp"
#include "fido/rule_needles.hpp"

namespace qvd::fido {
namespace {

using namespace ctap2;

constexpr Rule kBackupSecretRuleTable[] = {
    {kStatusOrCodeNeedles<kErrPinRequired>, {AnswerKind::Text, kPinRequiredForBackupSecret}},
    {kStatusOrCodeNeedles<kErrOperationDenied>, {AnswerKind::Text, kOperationDenied}},
};

constexpr Rule kRestoreSecretRuleTable[] = {
    {kStatusOrCodeNeedles<kErrNoCredentials>, {AnswerKind::Text, kNoCredentials}},
    {kStatusOrCodeNeedles<kErrPinRequired>, {AnswerKind::Text, kPinRequiredForRestoreSecret}},
    {kStatusOrCodeNeedles<kErrOperationDenied>, {AnswerKind::Text, kOperationDenied}},
};

}  // namespace

constinit const RuleList kBackupSecretRules{kBackupSecretRuleTable, {AnswerKind::LeadIn, kBackupSecretFailedLeadIn}};
constinit const RuleList kRestoreSecretRules{kRestoreSecretRuleTable, {AnswerKind::LeadIn, kRestoreSecretFailedLeadIn}};

}  // namespace qvd::fido
