/*
 * Builds the WebKit view in layers: a web context with its storage, sandbox and asset scheme, then
 * the command channel, the settings, and the view that joins them. Every navigation, new window
 * and response then passes through decide_policy, which answers it at once. Under automation, the
 * context's signal leads to a session that is handed this same view instead of a new one. The
 * local pointers drop their references on return, since the view holds its own.
 */
#include "platform/gtk/web_view.hpp"

#include <string>

#include "platform/gtk/asset_scheme.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/page_bridge.hpp"
#include "platform/navigation_policy.hpp"

namespace zo::platform {
namespace {

bool navigation_request_allowed(WebKitPolicyDecision* decision) {
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const gchar* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  // A request without an address is refused.
  return uri != nullptr && navigation_allowed(uri);
}

// TRUE tells WebKit that the decision has been made here; FALSE, for a type not listed, leaves it
// to WebKit's default.
gboolean decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer) {
  switch (type) {
    case WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION:
      if (navigation_request_allowed(decision)) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION:
      // Refused whatever the address, so a link with target="_blank" opens nothing, not even for
      // the program's own pages.
      webkit_policy_decision_ignore(decision);
      return TRUE;
    case WEBKIT_POLICY_DECISION_TYPE_RESPONSE:
      // What the view cannot show would become a download; the page has no business with those.
      if (webkit_response_policy_decision_is_mime_type_supported(WEBKIT_RESPONSE_POLICY_DECISION(decision))) {
        webkit_policy_decision_use(decision);
      } else {
        webkit_policy_decision_ignore(decision);
      }
      return TRUE;
  }
  return FALSE;
}

WebKitWebContext* create_web_context(const WebViewSetup& setup) {
  const std::string storage = web_storage_folder(setup.folders).string();
  const std::string cache = setup.folders.cache.string();
  GObjectPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
      "base-data-directory", storage.c_str(), "base-cache-directory", cache.c_str(), nullptr));
  // The context keeps its own reference to the data manager. The caller receives the context's
  // first reference and must release it.
  WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data.get());
  // The sandbox has to be set before the context starts its first web process.
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  // The asset table is dereferenced unchecked, so setup.assets must not be null.
  register_asset_scheme(context, *setup.assets);
  webkit_web_context_set_automation_allowed(context, setup.automation);
  return context;
}

WebKitSettings* create_settings() {
  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  // Painted without GPU compositing, a small animation costs only the area it changes. With
  // compositing, every frame redraws the whole window through GL: under software rendering
  // (virtual machines, remote desktops) the three-second pulse that announces a key then costs
  // about 20 CPU-seconds instead of 0.9, and the page takes about 100 ms longer to start.
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  return settings;
}

// Owns copies of the name and version, because a session may start long after the views in
// WebViewSetup have ended.
struct AutomationTarget {
  WebKitWebView* view;
  std::string name;
  std::string version;
};

WebKitWebView* view_for_session(WebKitAutomationSession*, gpointer target) {
  return static_cast<AutomationTarget*>(target)->view;
}

// The version as WebKit's application information wants it: up to three numbers.
void set_application_info(WebKitAutomationSession* session, const AutomationTarget& target) {
  guint64 parts[3] = {0, 0, 0};
  const char* cursor = target.version.c_str();
  for (guint64& part : parts) {
    char* end = nullptr;
    part = g_ascii_strtoull(cursor, &end, 10);
    // The number is stored before this test, so the last one counts even without a dot after it:
    // "2.5.1-beta" gives 2, 5, 1 and "3" gives 3, 0, 0. Text that is no number ends the loop and
    // leaves 0.
    if (end == cursor || *end != '.') break;
    cursor = end + 1;
  }
  WebKitApplicationInfo* info = webkit_application_info_new();
  webkit_application_info_set_name(info, target.name.c_str());
  webkit_application_info_set_version(info, parts[0], parts[1], parts[2]);
  webkit_automation_session_set_application_info(session, info);
  // The session holds its own reference, so only the one from webkit_application_info_new is
  // dropped.
  webkit_application_info_unref(info);
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer target) {
  set_application_info(session, *static_cast<AutomationTarget*>(target));
  g_signal_connect(session, "create-web-view", G_CALLBACK(view_for_session), target);
}

void serve_view_to_automation(WebKitWebContext* context, WebKitWebView* view, const WebViewSetup& setup) {
  // Freed by the closure's destroy function once the handler is disconnected or the context ends,
  // not by the sessions that borrow it.
  auto* target = new AutomationTarget{view, std::string(setup.product_name), std::string(setup.version)};
  g_signal_connect_data(context, "automation-started", G_CALLBACK(on_automation_started), target,
                        [](gpointer data, GClosure*) { delete static_cast<AutomationTarget*>(data); },
                        GConnectFlags{});
}

}  // namespace

WebKitWebView* create_web_view(WebViewSetup setup) {
  GObjectPtr<WebKitWebContext> context(create_web_context(setup));
  GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  // Only the route is moved out of setup; its other members are still read below.
  attach_command_channel(content.get(), std::move(setup.route));
  GObjectPtr<WebKitSettings> settings(create_settings());
  // The context, content manager and automation flag can be set only at construction, hence
  // g_object_new with properties.
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,                                   //
                                            "web-context", context.get(),                           //
                                            "user-content-manager", content.get(),                  //
                                            "settings", settings.get(),                             //
                                            "is-controlled-by-automation", gboolean{setup.automation},  //
                                            nullptr));
  // Connected before the caller loads anything, so the first navigation is checked as well.
  g_signal_connect(view, "decide-policy", G_CALLBACK(decide_policy), nullptr);
  if (setup.automation) serve_view_to_automation(context.get(), view, setup);
  return view;
}

}  // namespace zo::platform
