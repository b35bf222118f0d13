#pragma once
// How identifying a key and registering it as the ledger's anchor answer a failure: the
// identification by the failure text of its getAssertion, the anchor registration by the status
// byte of its own makeCredential.

#include <cstdint>
#include <span>
#include <string_view>

#include "fido/failure_rules.hpp"
#include "qvd/result.hpp"

namespace qvd::fido {

inline constexpr std::string_view kIdentificationFailedLeadIn = "キー照合に失敗しました (キーをタッチしてください): {}";

// Failure of the getAssertion that tries the ledger's credential ids on a key (identifyKey).
extern const RuleList kIdentificationRules;

// Anchor registration answers a non-zero status of its own makeCredential by the byte itself.
struct StatusRule {
  std::span<const std::uint8_t> statuses;
  std::string_view text;
};
extern const std::span<const StatusRule> kAnchorRegistrationStatusRules;
// The rule's text, else "アンカー登録に失敗しました (エラーコード: 0x..)" with two lower-case
// digits; a KeyStatus failure carrying the status either way.
Failure anchor_registration_failure(std::uint8_t status);

}  // namespace qvd::fido
