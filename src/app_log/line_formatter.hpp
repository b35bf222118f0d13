#pragma once
// Turns one log message into its line in app.log:
// "[YYYY-MM-DD][hh:mm:ss][LEVEL][target] message" and a line feed.
// spdlog's pattern formatter writes lower-case level names ("warning"), so the line is ours.
// Messages carry outside text (paths, names, the page's own reports, failure texts of keys), so
// the formatter shows their control characters as escapes (qvd::escape_control_characters):
// one message is one line, and a line break, NUL or terminal escape in it cannot forge or cut
// a line.

#include <memory>

#include <spdlog/formatter.h>

#include "app_log/wall_clock.hpp"

namespace zo::app_log {

// The message's logger name is its target; its time is read through `clock`'s calendar.
class LineFormatter final : public spdlog::formatter {
 public:
  explicit LineFormatter(std::shared_ptr<const WallClock> clock);

  void format(const spdlog::details::log_msg& message, spdlog::memory_buf_t& line) override;
  std::unique_ptr<spdlog::formatter> clone() const override;

 private:
  std::shared_ptr<const WallClock> clock_;
};

}  // namespace zo::app_log
