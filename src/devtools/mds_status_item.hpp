#pragma once
// The health check's metadata item, which the device core leaves at a placeholder: what the
// stored metadata says about the key's model. Filling it in rates the report again, so a
// security notice can raise the overall rating.

#include <optional>

#include "mds/lookup.hpp"
#include "qvd/health_check.hpp"

namespace zo::devtools {

// The item for the model's entry, none when the metadata does not know the model.
qvd::HealthCheckItemDto mds_status_item(const std::optional<mds::MdsLookupResult>& entry);

// Replaces the first "mdsStatus" item in its place (if there is one) and rates the report again.
void apply_mds_status(qvd::HealthCheckReportDto& report, const std::optional<mds::MdsLookupResult>& entry);

}  // namespace zo::devtools
