#pragma once
// Catches the device core's log lines for the length of a test, from Info up as the program's
// log takes them, or down to a more detailed level.

#include <atomic>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "qvd/log.hpp"

namespace fido_test {

struct LogLine {
  qvd::LogLevel level;
  std::string target;
  std::string message;
  bool operator==(const LogLine&) const = default;
};

class LogCapture {
 public:
  explicit LogCapture(qvd::LogLevel most_detailed = qvd::LogLevel::Info) {
    std::lock_guard lock(mutex());
    lines().clear();
    level() = most_detailed;
    qvd::set_log_sink(&record, &wants);
  }
  ~LogCapture() { qvd::set_log_sink(nullptr); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<LogLine> taken() const {
    std::lock_guard lock(mutex());
    return lines();
  }

 private:
  static std::mutex& mutex() {
    static std::mutex instance;
    return instance;
  }
  static std::vector<LogLine>& lines() {
    static std::vector<LogLine> instance;
    return instance;
  }
  static std::atomic<qvd::LogLevel>& level() {
    static std::atomic<qvd::LogLevel> instance{qvd::LogLevel::Info};
    return instance;
  }
  static bool wants(qvd::LogLevel line_level, std::string_view) { return line_level <= level().load(); }
  static void record(qvd::LogLevel level, std::string_view target, std::string_view message) {
    std::lock_guard lock(mutex());
    lines().push_back({level, std::string(target), std::string(message)});
  }
};

}  // namespace fido_test
