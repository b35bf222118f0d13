#pragma once
// What a ledger operation stamps on a record it makes or changes: a fresh identity and the time.

#include <string>

#include "qvd/result.hpp"

namespace zo::ledger {

// A new version-4 UUID as lower-case hyphenated text; fails only when the system's random
// source fails.
qvd::Result<std::string> new_record_id();

// The current system time in UTC as RFC 3339 text with "+00:00" (registeredAt, lastConnectedAt,
// updatedAt).
std::string ledger_now();

}  // namespace zo::ledger
