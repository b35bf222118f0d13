#pragma once
// How the passkey requests answer a failure of credential management: a key that stores no
// credentials answers an empty list or a zero count; anything else keeps its text.

#include <string_view>

#include "fido/failure_rules.hpp"

namespace qvd::fido {

inline constexpr std::string_view kRelyingPartyListingFailedLeadIn = "RP 一覧の取得に失敗しました: {}";
inline constexpr std::string_view kPasskeyCountFailedLeadIn = "パスキー情報の取得に失敗しました: {}";
// Logged (warning) when one relying party's credentials cannot be listed; that party is skipped.
inline constexpr std::string_view kRelyingPartyCredentialsWarning = "Failed to enumerate credentials for an RP: {}";

// Enumerating relying parties (listPasskeys): "no credentials" is an empty list.
extern const RuleList kRelyingPartyListingRules;
// Enumerating one relying party's credentials (listPasskeys): "no credentials" contributes
// nothing; any other failure passes unchanged, the caller logs it with
// kRelyingPartyCredentialsWarning and skips that relying party.
extern const RuleList kRelyingPartyCredentialsRules;
// Counting stored passkeys (getPasskeyMetadata): "no credentials" counts as zero.
extern const RuleList kPasskeyCountRules;

}  // namespace qvd::fido
