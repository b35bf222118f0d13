#pragma once
// The front end's own errors reach the log through the command write_frontend_log.

#include <string>
#include <string_view>

namespace zo::app_log {

// A copy of `text` with every carriage return and every line feed replaced by `replacement`.
std::string replace_line_breaks(std::string_view text, std::string_view replacement);

// Logs "[frontend] {message}" under zevrin_ostrel_lib::app_log. The level text maps exactly:
// "error" to Error, "warn" to Warn, anything else to Info. The message is cut to its first
// 2000 characters and then each CR LF, CR and LF becomes " | ", so one front-end error stays
// one line of the file that reads well; the log shows the other control characters (NUL, ESC,
// tab) as escapes, as it does in every line.
void write_frontend_log(std::string_view level_text, std::string_view message);

}  // namespace zo::app_log
