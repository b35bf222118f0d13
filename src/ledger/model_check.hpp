#pragma once
// Whether a ledger record and the connected key are of different models, by their AAGUIDs. A
// missing AAGUID (empty, or all zeros) on either side tells nothing, so it never counts as
// another model.

#include <string_view>

namespace zo::ledger {

// Each side with every "-" removed and ASCII letters lowered; neither length nor digits are
// checked. True only when both sides name a model and the two differ.
bool aaguids_differ(std::string_view record_aaguid, std::string_view key_aaguid);

}  // namespace zo::ledger
