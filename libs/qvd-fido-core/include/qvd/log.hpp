#pragma once
// The device core's few log lines go to a sink the application installs; the core has no log
// of its own. Without a sink nothing is written.

#include <cstdint>
#include <string_view>

namespace qvd {

// Most severe first, numbered as the application's own levels.
enum class LogLevel : std::uint8_t { Error = 1, Warn, Info, Debug, Trace };

using LogSink = void (*)(LogLevel level, std::string_view target, std::string_view message);
// Whether the sink would write a line of this level under this target.
using LogFilter = bool (*)(LogLevel level, std::string_view target);

// Installs the sink and the filter that says which lines it writes (sink nullptr: write nothing;
// filter nullptr: the sink takes every line). Safe to call while other threads log.
void set_log_sink(LogSink sink, LogFilter filter = nullptr);

// Whether a line would be written: lines that are costly to make (one per HID frame) are made
// only when it says so.
bool log_enabled(LogLevel level, std::string_view target);

// Hands one line to the installed sink.
void log(LogLevel level, std::string_view target, std::string_view message);

}  // namespace qvd
