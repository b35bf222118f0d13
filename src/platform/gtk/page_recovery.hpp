#pragma once
// Brings the page back when its web process ends unasked: logged, then reloaded, at most
// kMaxPageReloads times in a run (page_reload_budget.hpp). Without it the window would stay
// blank with the program still running.

#include <webkit2/webkit2.h>

#include <string_view>

namespace zo::platform {

// `address` is loaded when the view had not yet committed a page of its own.
void recover_page_after_web_process_ends(WebKitWebView* view, std::string_view address);

}  // namespace zo::platform
