#pragma once
// The relying party the ledger's anchor credentials are made under, as the application names it
// in a ledger record (its `rpId`). A setting of the build that never changes once records exist.

#include <string_view>

namespace qvd {

std::string_view ledger_anchor_rp_id();

}  // namespace qvd
