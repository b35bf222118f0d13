/*
 * Turns failures of key identification and anchor registration into texts for the user.
 * Identification uses a rule list with a lead-in for whatever no rule names. Registration looks
 * the status byte up in small status sets and, when none holds it, puts the byte itself into the
 * text.
 */
#include "fido/identification_failures.hpp"

#include <string>

#include "fido/coded_texts.hpp"
#include "fido/rule_needles.hpp"

namespace qvd::fido {
namespace {

using namespace ctap2;

constexpr Rule kIdentificationRuleTable[] = {
    {kStatusNeedles<kErrUvInvalid>, {AnswerKind::Text, kUvInvalid}},
    {kStatusNeedles<kErrUvBlocked>, {AnswerKind::Text, kUvBlocked}},
    {kStatusNeedles<kErrPinRequired>, {AnswerKind::Text, kPinRequiredForIdentification}},
    {kStatusNeedles<kErrOperationDenied>, {AnswerKind::Text, kOperationDeniedCheckFingerprintOrPin}},
};

constexpr std::uint8_t kAlreadyRegisteredStatuses[] = {kErrCredentialExcluded};
// Operation denied is answered as a timeout here, while the identification table gives the same
// status a text of its own.
constexpr std::uint8_t kTouchTimeoutStatuses[] = {kErrOperationDenied, kErrUserActionTimeout, kErrActionTimeout};
constexpr std::uint8_t kPinInvalidStatuses[] = {kErrPinInvalid};
constexpr std::uint8_t kPinBlockedStatuses[] = {kErrPinBlocked};
constexpr std::uint8_t kUpRequiredStatuses[] = {kErrUpRequired};
constexpr std::uint8_t kUvBlockedStatuses[] = {kErrUvBlocked};
constexpr std::uint8_t kUvInvalidStatuses[] = {kErrUvInvalid};

constexpr StatusRule kAnchorRegistrationStatusRuleTable[] = {
    {kAlreadyRegisteredStatuses, kAlreadyRegistered}, {kTouchTimeoutStatuses, kUserActionTimeout},
    {kPinInvalidStatuses, kPinInvalid},               {kPinBlockedStatuses, kPinBlocked},
    {kUpRequiredStatuses, kUpRequired},               {kUvBlockedStatuses, kUvBlocked},
    {kUvInvalidStatuses, kUvInvalid},
};

}  // namespace

constinit const RuleList kIdentificationRules{kIdentificationRuleTable,
                                             {AnswerKind::LeadIn, kIdentificationFailedLeadIn}};
// Only a view: it and the status sets inside it point at the constant arrays above, which last as
// long as the program.
constinit const std::span<const StatusRule> kAnchorRegistrationStatusRules{kAnchorRegistrationStatusRuleTable};

Failure anchor_registration_failure(std::uint8_t status) {
  // The first matching set wins. No status stands in two sets, so the order of the rules has no
  // effect; a status added twice would change that.
  for (const StatusRule& rule : kAnchorRegistrationStatusRules) {
    for (const std::uint8_t listed : rule.statuses) {
      if (listed == status) return key_status_failure(status, std::string(rule.text));
    }
  }
  // For example, no credentials (0x2e) is in no set, so its text ends in "0x2e)".
  return key_status_failure(
      status, "アンカー登録に失敗しました (エラーコード: " + std::string(ctap2::status_hex_lower(status)) + ")");
}

}  // namespace qvd::fido
