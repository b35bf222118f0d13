#pragma once
// Whether the ledger knows the key, without a touch: the record the page already holds for it,
// else the anchor credential the key recognises among the ledger's in a silent probe, else how
// many records are of its model. Nothing here fails: a probe that cannot be made falls back to
// the model count.

#include <optional>
#include <string>
#include <vector>

#include "fido/sessions.hpp"
#include "health/findings.hpp"
#include "qvd/requests.hpp"
#include "qvd/service.hpp"

namespace qvd::health {

// The probe opens only `key`; another selected key counts as one that cannot be asked.
LedgerMatch match_health_ledger(DeviceService& service, const fido::ExpectedKey& key,
                                const std::vector<HealthCheckLedgerEntry>& ledger,
                                const std::optional<std::string>& registered_record_id, std::string_view key_aaguid);

}  // namespace qvd::health
