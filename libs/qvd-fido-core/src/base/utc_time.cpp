#include "qvd/utc_time.hpp"

#include <cstdint>
#include <cstdio>

namespace qvd {
namespace {

std::string date_text(std::chrono::year_month_day date) {
  char text[16];
  std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(date.year()),
                static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()));
  return text;
}

// "", ".250", ".250001" or ".250000001": the fewest of 3, 6 or 9 digits that hold `nanos`.
std::string fraction_text(std::uint64_t nanos) {
  char text[16];
  if (nanos == 0) return "";
  if (nanos % 1'000'000 == 0) {
    std::snprintf(text, sizeof text, ".%03llu", static_cast<unsigned long long>(nanos / 1'000'000));
  } else if (nanos % 1'000 == 0) {
    std::snprintf(text, sizeof text, ".%06llu", static_cast<unsigned long long>(nanos / 1'000));
  } else {
    std::snprintf(text, sizeof text, ".%09llu", static_cast<unsigned long long>(nanos));
  }
  return text;
}

}  // namespace

std::string rfc3339_utc(std::chrono::system_clock::time_point moment) {
  using namespace std::chrono;
  const auto since_epoch = duration_cast<nanoseconds>(moment.time_since_epoch());
  const auto day = floor<days>(since_epoch);
  const auto second = floor<seconds>(since_epoch);
  const hh_mm_ss<seconds> clock_time(second - day);
  char time_of_day[16];
  std::snprintf(time_of_day, sizeof time_of_day, "T%02d:%02d:%02d", static_cast<int>(clock_time.hours().count()),
                static_cast<int>(clock_time.minutes().count()), static_cast<int>(clock_time.seconds().count()));
  return date_text(year_month_day(sys_days(day))) + time_of_day +
         fraction_text(static_cast<std::uint64_t>((since_epoch - second).count())) + "+00:00";
}

std::string utc_date(std::chrono::system_clock::time_point moment) {
  return date_text(std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(moment)));
}

}  // namespace qvd
