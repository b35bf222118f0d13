#pragma once
// How deriving the backup secret and recovering it for a restore answer a failure. Their
// makeCredential statuses are first written with format_ctap_response_status, and they look for
// codes without "CTAP2_ERR_" so that a text an earlier step already coded matches as well.

#include <string_view>

#include "fido/failure_rules.hpp"

namespace qvd::fido {

inline constexpr std::string_view kBackupSecretFailedLeadIn = "バックアップ用暗号鍵の作成に失敗しました: {}";
inline constexpr std::string_view kRestoreSecretFailedLeadIn = "復号鍵の導出に失敗しました: {}";

// Deriving the backup secret.
extern const RuleList kBackupSecretRules;
// Recovering the backup secret for a restore.
extern const RuleList kRestoreSecretRules;

}  // namespace qvd::fido
