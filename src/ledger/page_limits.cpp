/*
 * Writes the back end's limit constants as one JSON object.
 */
#include "ledger/page_limits.hpp"

#include "ledger/backup_envelope.hpp"
#include "ledger/custom_field_value.hpp"
#include "ledger/record_text_limits.hpp"
#include "qvd/json.hpp"

namespace zo::ledger {

std::string page_limits_json() {
  const qvd::Json limits = {
      {"backupFileBytes", kMaxBackupFileBytes},
      {"nicknameCharacters", kMaxNicknameCharacters},
      {"memoCharacters", kMaxMemoCharacters},
      {"tagsCharacters", kMaxTagsCharacters},
      {"customTextCharacters", kMaxTextFieldCharacters},
  };
  // dump ends without a line break, so one is added; the page's file has to match exactly.
  return limits.dump(2) + "\n";
}

}  // namespace zo::ledger
