#include "ledger/time_order.hpp"

#include <chrono>
#include <cstdint>
#include <optional>

namespace zo::ledger {
namespace {

// A moment to the nanosecond; a finer fraction is cut, as RFC 3339 readers do.
struct Instant {
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
  auto operator<=>(const Instant&) const = default;
};

// Reads RFC 3339 text piece by piece; no library of the tree reads exactly this form (glib's
// ISO 8601 reader also takes texts without an offset, as local time).
class Rfc3339Reader {
 public:
  explicit Rfc3339Reader(std::string_view text) : text_(text) {}

  std::optional<Instant> read() {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!digits(4, year) || !take('-') || !digits(2, month) || !take('-') || !digits(2, day)) return std::nullopt;
    if (!take('T') && !take('t') && !take(' ')) return std::nullopt;
    if (!digits(2, hour) || !take(':') || !digits(2, minute) || !take(':') || !digits(2, second)) return std::nullopt;
    const std::int64_t nanoseconds = fraction();
    const std::optional<int> offset = offset_minutes();
    using namespace std::chrono;
    const year_month_day date{std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                              std::chrono::day(static_cast<unsigned>(day))};
    if (!offset || at_ != text_.size() || !date.ok() || hour > 23 || minute > 59 || second > 60) return std::nullopt;
    const std::int64_t day_seconds = sys_days(date).time_since_epoch().count() * std::int64_t{86'400};
    return Instant{day_seconds + hour * 3600 + minute * 60 + second - *offset * 60, nanoseconds};
  }

 private:
  bool take(char c) {
    if (at_ >= text_.size() || text_[at_] != c) return false;
    ++at_;
    return true;
  }

  bool digits(int count, int& value) {
    value = 0;
    for (int i = 0; i < count; ++i, ++at_) {
      if (at_ >= text_.size() || text_[at_] < '0' || text_[at_] > '9') return false;
      value = value * 10 + (text_[at_] - '0');
    }
    return true;
  }

  // An optional "." and digits, as nanoseconds; a point without digits leaves the text unread.
  std::int64_t fraction() {
    if (at_ + 1 >= text_.size() || text_[at_] != '.' || text_[at_ + 1] < '0' || text_[at_ + 1] > '9') return 0;
    ++at_;
    std::int64_t nanoseconds = 0;
    int place = 0;
    for (; at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9'; ++at_, ++place) {
      if (place < 9) nanoseconds = nanoseconds * 10 + (text_[at_] - '0');
    }
    for (; place < 9; ++place) nanoseconds *= 10;
    return nanoseconds;
  }

  std::optional<int> offset_minutes() {
    if (take('Z') || take('z')) return 0;
    const int sign = take('+') ? 1 : take('-') ? -1 : 0;
    int hours = 0, minutes = 0;
    if (sign == 0 || !digits(2, hours) || !take(':') || !digits(2, minutes) || hours > 23 || minutes > 59) {
      return std::nullopt;
    }
    return sign * (hours * 60 + minutes);
  }

  std::string_view text_;
  std::size_t at_ = 0;
};

}  // namespace

std::strong_ordering compare_time_texts(std::string_view left, std::string_view right) {
  const std::optional<Instant> left_instant = Rfc3339Reader(left).read();
  const std::optional<Instant> right_instant = Rfc3339Reader(right).read();
  if (left_instant && right_instant) return *left_instant <=> *right_instant;
  return left <=> right;
}

}  // namespace zo::ledger
