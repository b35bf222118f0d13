#include "qvd/log.hpp"

#include <atomic>

namespace qvd {
namespace {

std::atomic<LogSink>& installed_sink() {
  static std::atomic<LogSink> sink{nullptr};
  return sink;
}

std::atomic<LogFilter>& installed_filter() {
  static std::atomic<LogFilter> filter{nullptr};
  return filter;
}

}  // namespace

void set_log_sink(LogSink sink, LogFilter filter) {
  installed_filter().store(filter);
  installed_sink().store(sink);
}

bool log_enabled(LogLevel level, std::string_view target) {
  if (installed_sink().load() == nullptr) return false;
  const LogFilter filter = installed_filter().load();
  return filter == nullptr || filter(level, target);
}

void log(LogLevel level, std::string_view target, std::string_view message) {
  if (const LogSink sink = installed_sink().load()) sink(level, target, message);
}

}  // namespace qvd
