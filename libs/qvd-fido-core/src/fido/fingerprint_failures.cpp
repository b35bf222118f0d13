/*
 * Sorts a failed fingerprint listing into an empty list, a failure to report or another attempt,
 * using rule tables whose needles are built from the status codes' own texts. The two rule lists
 * share the empty-enumeration needles and differ in what they answer when no rule matches.
 */
#include "fido/fingerprint_failures.hpp"

#include "fido/rule_needles.hpp"

namespace qvd::fido {
namespace {

using ctap2::kErrInvalidOption;
using ctap2::kErrNoCredentials;

constexpr std::string_view kEmptyEnumerationNeedles[] = {
    ctap2::status_hex(kErrNoCredentials), ctap2::status_hex_lower(kErrNoCredentials),
    ctap2::ctap_status_name(kErrNoCredentials), ctap2::status_hex(kErrInvalidOption),
    ctap2::status_hex_lower(kErrInvalidOption), ctap2::ctap_status_name(kErrInvalidOption),
};
constexpr std::string_view kPinStatusNeedles[] = {
    ctap2::status_hex(ctap2::kErrPinInvalid),
    ctap2::status_hex(ctap2::kErrPinBlocked),
    ctap2::status_hex(ctap2::kErrPinAuthBlocked),
};

constexpr Rule kFingerprintListingRuleTable[] = {
    {kEmptyEnumerationNeedles, {AnswerKind::NothingStored}},
    {kPinStatusNeedles, {AnswerKind::LeadIn, kFingerprintListingFailedLeadIn}},
};

// No PIN rule is needed here: a PIN status falls to the retry list's default, which gives the same
// lead-in as the first list's PIN rule.
constexpr Rule kEmptyEnumerationRuleTable[] = {
    {kEmptyEnumerationNeedles, {AnswerKind::NothingStored}},
};

}  // namespace

constinit const RuleList kFingerprintListingRules{kFingerprintListingRuleTable, {AnswerKind::TryOtherCommand}};
constinit const RuleList kFingerprintListingRetryRules{kEmptyEnumerationRuleTable,
                                                       {AnswerKind::LeadIn, kFingerprintListingFailedLeadIn}};

bool is_empty_enumeration_error(const Failure& failure) {
  // The retry list gives NothingStored only through its empty-enumeration rule.
  return resolve_failure(failure, kFingerprintListingRetryRules).kind == AnswerKind::NothingStored;
}

}  // namespace qvd::fido
