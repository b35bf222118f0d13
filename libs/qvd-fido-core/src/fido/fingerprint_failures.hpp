#pragma once
// How listing enrolled fingerprints answers a failure of bio enrollment. Keys answer an empty
// list with "no credentials" or, some of them, with the invalid-option status. A PIN status ends
// the request, since a wrong PIN is never sent twice; anything else is worth one more try with
// the other bio-enrollment command (standard or preview).

#include <string_view>

#include "fido/failure_rules.hpp"
#include "qvd/result.hpp"

namespace qvd::fido {

inline constexpr std::string_view kFingerprintListingFailedLeadIn = "登録済み指紋一覧の取得に失敗しました: {}";

// First attempt: nothing enrolled is an empty list, a PIN status ends the request, anything else
// retries with the other command.
extern const RuleList kFingerprintListingRules;
// Second attempt, with the other command.
extern const RuleList kFingerprintListingRetryRules;

// True when an enumeration failed only because nothing is stored (no credentials) or, as some
// keys answer for an empty fingerprint list, because of the invalid-option status.
bool is_empty_enumeration_error(const Failure& failure);

}  // namespace qvd::fido
