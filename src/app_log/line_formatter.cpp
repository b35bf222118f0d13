#include "app_log/line_formatter.hpp"

#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "qvd/text.hpp"

namespace zo::app_log {
namespace {

std::string_view level_name(spdlog::level::level_enum level) {
  switch (level) {
    case spdlog::level::warn: return "WARN";
    case spdlog::level::info: return "INFO";
    case spdlog::level::debug: return "DEBUG";
    case spdlog::level::trace: return "TRACE";
    default: return "ERROR";  // err; critical and off are never logged
  }
}

}  // namespace

LineFormatter::LineFormatter(std::shared_ptr<const WallClock> clock) : clock_(std::move(clock)) {}

void LineFormatter::format(const spdlog::details::log_msg& message, spdlog::memory_buf_t& line) {
  const CalendarTime at = clock_->calendar(message.time);
  const std::string text =
      qvd::escape_control_characters(std::string_view(message.payload.data(), message.payload.size()));
  fmt::format_to(std::back_inserter(line), "[{:04}-{:02}-{:02}][{:02}:{:02}:{:02}][{}][{}] {}\n", at.year,
                 at.month, at.day, at.hour, at.minute, at.second, level_name(message.level),
                 message.logger_name, text);
}

std::unique_ptr<spdlog::formatter> LineFormatter::clone() const { return std::make_unique<LineFormatter>(clock_); }

}  // namespace zo::app_log
