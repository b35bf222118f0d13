/*
 * Parses the text to an instant and formats it in the system's zone.
 */
#include "ledger/local_time_text.hpp"

#include <ctime>

#include <fmt/compile.h>

#include "support/rfc3339_read.hpp"

namespace zo::ledger {

std::string local_time_text(std::string_view rfc3339) {
  const auto instant = support::read_rfc3339(rfc3339);
  if (!instant) return {};
  const std::time_t seconds = instant->second.time_since_epoch().count();
  std::tm local{};
  // localtime_r fills the caller's own tm instead of a shared one, and gives null when the year
  // does not fit.
  if (localtime_r(&seconds, &local) == nullptr) return {};
  // Compiled once: the export writes three times for every record.
  return fmt::format(FMT_COMPILE("{:04}-{:02}-{:02} {:02}:{:02}:{:02}"), local.tm_year + 1900, local.tm_mon + 1,
                     local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

}  // namespace zo::ledger
