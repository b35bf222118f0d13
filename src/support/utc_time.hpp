#pragma once
// The two forms in which the program writes times: a moment (a metadata download, a ledger
// change) and today's date, against which the metadata's announced next update is compared.
// The core writes its reports' times the same way, so both come from it.

#include "qvd/utc_time.hpp"

namespace zo::support {

using qvd::rfc3339_utc;
using qvd::utc_date;

}  // namespace zo::support
