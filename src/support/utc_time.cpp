#include "support/utc_time.hpp"

#include <fmt/format.h>

namespace zo::support {
namespace {

std::string date_text(std::chrono::year_month_day date) {
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                     static_cast<unsigned>(date.day()));
}

}  // namespace

std::string rfc3339_utc(std::chrono::system_clock::time_point moment) {
  using namespace std::chrono;
  const auto since_epoch = duration_cast<nanoseconds>(moment.time_since_epoch());
  const auto day = floor<days>(since_epoch);
  const auto second = floor<seconds>(since_epoch);
  const hh_mm_ss<seconds> clock_time(second - day);
  const auto nanos = static_cast<std::uint64_t>((since_epoch - second).count());
  std::string fraction;
  if (nanos % 1'000'000 != 0 && nanos % 1'000 == 0) {
    fraction = fmt::format(".{:06}", nanos / 1'000);
  } else if (nanos % 1'000'000 != 0) {
    fraction = fmt::format(".{:09}", nanos);
  } else if (nanos != 0) {
    fraction = fmt::format(".{:03}", nanos / 1'000'000);
  }
  return fmt::format("{}T{:02}:{:02}:{:02}{}+00:00", date_text(year_month_day(sys_days(day))),
                     clock_time.hours().count(), clock_time.minutes().count(), clock_time.seconds().count(), fraction);
}

std::string utc_date(std::chrono::system_clock::time_point moment) {
  return date_text(std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(moment)));
}

}  // namespace zo::support
