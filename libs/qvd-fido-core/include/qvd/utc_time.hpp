#pragma once
// How the program writes a moment: the core stamps its reports with it, the application its
// ledger changes and metadata downloads.

#include <chrono>
#include <string>

namespace qvd {

// RFC 3339 in UTC with the offset written "+00:00" and the fraction of a second in 0, 3, 6 or
// 9 digits, the fewest that hold it exactly: "2024-05-01T09:30:00.250+00:00".
std::string rfc3339_utc(std::chrono::system_clock::time_point moment);

// "YYYY-MM-DD" of `moment` in UTC.
std::string utc_date(std::chrono::system_clock::time_point moment);

}  // namespace qvd
