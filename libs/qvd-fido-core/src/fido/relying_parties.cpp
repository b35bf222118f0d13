/*
 * Defines the relying party constants and hands two of their ids to code outside the fido
 * namespace, as views into static storage that stay valid for the whole run.
 */
#include "fido/relying_parties.hpp"

#include "qvd/ledger_anchor.hpp"
#include "qvd/playground_rp.hpp"

namespace qvd::fido {

constinit const RelyingParty kLedgerAnchorRelyingParty{ZO_LEDGER_ANCHOR_RP_ID, ZO_LEDGER_ANCHOR_RP_NAME};
constinit const RelyingParty kBackupRelyingParty{ZO_BACKUP_RP_ID, ZO_BACKUP_RP_NAME};
constinit const RelyingParty kPlaygroundRelyingParty{ZO_PLAYGROUND_RP_ID, "Zevrin Playground"};

}  // namespace qvd::fido

namespace qvd {

std::string_view ledger_anchor_rp_id() { return fido::kLedgerAnchorRelyingParty.id; }

std::string_view playground_rp_id() { return fido::kPlaygroundRelyingParty.id; }

}  // namespace qvd
