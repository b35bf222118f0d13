#pragma once
// Internal failures (panics) end up in the log before the process goes down.

#include <string_view>

#include "app_log/source_location.hpp"

namespace zo::app_log {

// Logs "Panic: {file}:{line}:{column}: {description}" at Error under zevrin_ostrel_lib::app_log,
// unless logging is off. The place is where the failure happened: where the InternalError being
// handled was raised, or, for any other failure, `caught_at`, the place that caught it (by
// default the caller's own). Also used for a command task that failed to complete.
void log_panic(std::string_view description, SourceLocation caught_at = SourceLocation::current());

// Puts a terminate handler in front of the one installed before: it logs the uncaught
// exception's text through log_panic (placed where an InternalError was raised, any other
// failure where the handler received it) and then calls the earlier handler, which ends the
// process. Installing more than once installs it once.
void install_panic_hook();

}  // namespace zo::app_log
