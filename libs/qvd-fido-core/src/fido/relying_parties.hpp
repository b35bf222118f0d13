#pragma once
// The application's own relying parties: the ledger's anchor credentials, the backup credential
// and the playground's credentials are made and asked for under them. Their identifiers (and the
// ledger's and backup's names) are settings of the build (libs/qvd-fido-core/CMakeLists.txt).

#include <string_view>

namespace qvd::fido {

struct RelyingParty {
  std::string_view id;
  std::string_view name;
};

extern const RelyingParty kLedgerAnchorRelyingParty;
extern const RelyingParty kBackupRelyingParty;
extern const RelyingParty kPlaygroundRelyingParty;

}  // namespace qvd::fido
