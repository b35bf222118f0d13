#include "platform/gtk/page_recovery.hpp"

#include <string>

#include "app_log/app_log.hpp"
#include "app_log/targets.hpp"
#include "platform/page_reload_budget.hpp"

namespace zo::platform {
namespace {

struct Recovery {
  std::string address;
  PageReloadBudget budget;
};

std::string_view ending_text(WebKitWebProcessTerminationReason reason) {
  switch (reason) {
    case WEBKIT_WEB_PROCESS_CRASHED: return "crashed or was killed";
    case WEBKIT_WEB_PROCESS_EXCEEDED_MEMORY_LIMIT: return "exceeded its memory limit";
    case WEBKIT_WEB_PROCESS_TERMINATED_BY_API: return "was ended by the program";
  }
  return "ended";
}

void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason reason, gpointer data) {
  auto& recovery = *static_cast<Recovery*>(data);
  if (!recovery.budget.take()) {
    app_log::error(app_log::targets::application, "The page's web process {}; not reloaded, after {} reloads",
                   ending_text(reason), recovery.budget.used());
    return;
  }
  app_log::warn(app_log::targets::application, "The page's web process {}; reloading the page ({} of {})",
                ending_text(reason), recovery.budget.used(), kMaxPageReloads);
  const gchar* shown = webkit_web_view_get_uri(view);
  webkit_web_view_load_uri(view, shown != nullptr ? shown : recovery.address.c_str());
}

}  // namespace

void recover_page_after_web_process_ends(WebKitWebView* view, std::string_view address) {
  g_signal_connect_data(view, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                        new Recovery{.address = std::string(address), .budget = {}},
                        [](gpointer data, GClosure*) { delete static_cast<Recovery*>(data); }, GConnectFlags{});
}

}  // namespace zo::platform
