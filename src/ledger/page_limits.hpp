#pragma once
// The bounds the page holds its boxes and files to, from the constants the back end enforces:
// frontend/src/api/limits.json must be exactly this text (a test compares them), so the two
// sides cannot drift apart.

#include <string>

namespace zo::ledger {

// Pretty JSON, one member a line, ending in a line break: backupFileBytes, nicknameCharacters,
// memoCharacters, tagsCharacters, customTextCharacters.
std::string page_limits_json();

}  // namespace zo::ledger
