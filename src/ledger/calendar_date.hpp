#pragma once
// Whether a text is a calendar date as a custom date field takes it: "%Y-%m-%d" read the way
// the ledger's dates have always been read. A year of one to four digits, or a sign followed
// directly by any number of digits; a month and a day of one or two digits each; white space may
// stand before each number (before the sign of a year), but not before a hyphen or between a
// sign and its digits, and nothing may follow the day. The date must exist in the proleptic
// Gregorian calendar (29 February only in leap years) with a year from -262143 to 262142.
// "2026-1-5" and "+20260-01-01" are dates; "20260-01-01" and "+ 2026-01-01" are not.

#include <string_view>

namespace zo::ledger {

bool is_calendar_date(std::string_view text);

}  // namespace zo::ledger
