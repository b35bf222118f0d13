#include "app_log/app_log.hpp"

#include <atomic>
#include <exception>
#include <system_error>

#include <spdlog/details/log_msg.h>

#include "app_log/app_file_sink.hpp"
#include "app_log/failure_report.hpp"
#include "app_log/thresholds.hpp"
#include "support/private_files.hpp"

namespace zo::app_log {
namespace {

struct InstalledLog {
  std::shared_ptr<WallClock> clock;
  std::shared_ptr<AppFileSink> sink;
};

// Read by every logging call without a lock; before configure nothing passes.
std::atomic<Threshold> global_maximum{Threshold::Off};
std::atomic<std::shared_ptr<const InstalledLog>> installed;

spdlog::level::level_enum spdlog_level(Level level) {
  switch (level) {
    case Level::Error: return spdlog::level::err;
    case Level::Warn: return spdlog::level::warn;
    case Level::Info: return spdlog::level::info;
    case Level::Debug: return spdlog::level::debug;
    case Level::Trace: return spdlog::level::trace;
  }
  return spdlog::level::err;
}

// Logging never fails its caller, whatever goes wrong below.
template <class Action>
void guarded(Action action) noexcept {
  try {
    action();
  } catch (const std::exception& failure) {
    report_log_failure(failure.what());
  } catch (...) {
    report_log_failure("unknown failure");
  }
}

void write_line(Level level, std::string_view target, std::string_view message) {
  const auto log = installed.load();
  if (!log) return;
  log->sink->log(spdlog::details::log_msg(log->clock->now(), spdlog::source_loc{}, target, spdlog_level(level), message));
}

}  // namespace

qvd::Result<void> configure(std::filesystem::path log_folder) {
  return configure(std::move(log_folder), local_wall_clock());
}

qvd::Result<void> configure(std::filesystem::path log_folder, std::shared_ptr<WallClock> clock) {
  if (const std::error_code error = support::create_private_folders(log_folder)) {
    return qvd::fail(fmt::format("cannot create the log folder {}: {}", log_folder.string(), error.message()));
  }
  auto sink = std::make_shared<AppFileSink>(log_folder, clock);
  installed.store(std::make_shared<const InstalledLog>(InstalledLog{std::move(clock), std::move(sink)}));
  global_maximum.store(least_severe_threshold());
  return {};
}

void reset() {
  global_maximum.store(Threshold::Off);
  installed.store(nullptr);
}

void set_logging_off() { global_maximum.store(Threshold::Off); }

void flush() {
  if (const auto log = installed.load()) log->sink->flush();
}

bool would_log(Level level, std::string_view target) {
  return passes(level, global_maximum.load(std::memory_order_relaxed)) && passes(level, threshold_for(target));
}

void log(Level level, std::string_view target, std::string_view message) noexcept {
  if (would_log(level, target)) guarded([&] { write_line(level, target, message); });
}

namespace detail {

void write_formatted(Level level, std::string_view target, fmt::string_view format, fmt::format_args args) noexcept {
  guarded([&] { write_line(level, target, fmt::vformat(format, args)); });
}

}  // namespace detail
}  // namespace zo::app_log
