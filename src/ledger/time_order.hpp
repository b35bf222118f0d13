#pragma once
// The order of two time texts of the ledger (edit times, last-connected times), as the backup
// merge compares them: as instants when both read as RFC 3339 date-times with an offset ("Z" and
// "+09:00" naming the same instant are equal), else byte by byte as UTF-8, a text that begins
// the other being the earlier.

#include <compare>
#include <string_view>

namespace zo::ledger {

std::strong_ordering compare_time_texts(std::string_view left, std::string_view right);

}  // namespace zo::ledger
