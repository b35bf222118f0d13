/* The floor the program's benchmarks are read against: a WebKitGTK window started the way the
 * program starts its own (GTK 3, WebKitGTK 4.1, sandboxed web process, 1200 x 680, the same
 * cache model, painting without GPU compositing as the program does, drivable by WebKitWebDriver with --automation) showing a page with nothing but
 * the status element the benchmark watches. What the program costs beyond this is its own. */

#include <gtk/gtk.h>
#include <string.h>
#include <webkit2/webkit2.h>

/* #app as in the program's page, which the harness waits for before it drives the window. */
static const char kPage[] =
    "<!doctype html><html><body><div id=\"app\"><span data-testid=\"status-text\">ready</span></div></body></html>";
/* A document of its own address: the harness tells the page from the view's first about:blank. */
static const char kPageUriPrefix[] = "data:text/html;charset=utf-8,";

static WebKitWebView* view_for_session(WebKitAutomationSession* session, gpointer view) {
  (void)session;
  return WEBKIT_WEB_VIEW(view);
}

static void on_automation_started(WebKitWebContext* context, WebKitAutomationSession* session, gpointer view) {
  (void)context;
  g_signal_connect(session, "create-web-view", G_CALLBACK(view_for_session), view);
}

/* WebKitWebDriver ends its session by closing the view: without this DELETE /session fails. */
static void on_view_close(WebKitWebView* view, gpointer window) {
  (void)view;
  gtk_widget_destroy(GTK_WIDGET(window));
}

static gboolean automation_requested(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "--automation") == 0) return TRUE;
  }
  return FALSE;
}

static WebKitWebView* create_view(gboolean automation) {
  WebKitWebContext* context = webkit_web_context_new();
  webkit_web_context_set_sandbox_enabled(context, TRUE);
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_set_automation_allowed(context, automation);
  WebKitWebView* view = WEBKIT_WEB_VIEW(
      g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "is-controlled-by-automation", automation, NULL));
  /* Composited painting makes the first paint come later under software rendering; the
   * program paints directly, so the floor must too or it would flatter the program. */
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  if (automation) g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), view);
  g_object_unref(context);
  return view;
}

int main(int argc, char** argv) {
  const gboolean automation = automation_requested(argc, argv);
  if (!gtk_init_check(NULL, NULL)) {
    g_printerr("minimal-window: cannot open a display\n");
    return 1;
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 1200, 680);
  gtk_window_set_position(GTK_WINDOW(window), GTK_WIN_POS_CENTER);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);

  WebKitWebView* view = create_view(automation);
  if (automation) g_signal_connect(view, "close", G_CALLBACK(on_view_close), window);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));

  gchar* escaped = g_uri_escape_string(kPage, NULL, FALSE);
  gchar* uri = g_strconcat(kPageUriPrefix, escaped, NULL);
  webkit_web_view_load_uri(view, uri);
  g_free(uri);
  g_free(escaped);

  gtk_widget_show_all(window);
  gtk_window_present(GTK_WINDOW(window));
  gtk_main();
  return 0;
}
