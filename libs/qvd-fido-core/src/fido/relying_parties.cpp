#include "fido/relying_parties.hpp"

namespace qvd::fido {

constinit const RelyingParty kLedgerAnchorRelyingParty{ZO_LEDGER_ANCHOR_RP_ID, ZO_LEDGER_ANCHOR_RP_NAME};
constinit const RelyingParty kBackupRelyingParty{ZO_BACKUP_RP_ID, ZO_BACKUP_RP_NAME};

}  // namespace qvd::fido
