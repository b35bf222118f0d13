#pragma once
// A stored RFC 3339 time as the CSV export shows it: in the computer's local time, by the zone
// rules the system gives for that date (daylight saving time included), as
// "YYYY-MM-DD HH:MM:SS", without fraction or offset.

#include <string>
#include <string_view>

namespace zo::ledger {

// Empty text for a text that does not read as RFC 3339 (support/rfc3339_read.hpp).
std::string local_time_text(std::string_view rfc3339);

}  // namespace zo::ledger
