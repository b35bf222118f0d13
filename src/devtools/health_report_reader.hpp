#pragma once
// The health check report as the device service answered it, read back into its record so the
// metadata item can be filled in. A reply that does not fit fails with the reader's message.

#include "qvd/health_check.hpp"
#include "qvd/json.hpp"
#include "qvd/result.hpp"

namespace zo::devtools {

// The five report members and each item's id, level and code are required; an item's value,
// limit, detail and recordId may be missing or null; levels are one of the five names.
qvd::Result<qvd::HealthCheckReportDto> read_health_report(const qvd::Json& reply);

}  // namespace zo::devtools
