/*
 * Runs the GTK window and its web view: run() stores the hooks and queues start(), which builds
 * the window, calls setup and reports ready from inside the loop. The shell, its handles and their
 * queued closures share ownership of one state, while GTK's signal handlers hold it as a raw
 * pointer, so ~Shell must cut those off before it lets go. Work from other threads looks at the
 * view only once it runs on the loop. Closing the window and quit() both end in request_quit,
 * whose first call settles the exit code.
 */
#include "platform/gtk/shell.hpp"

#include <gtk/gtk.h>

#include "platform/gtk/file_drop.hpp"
#include "platform/gtk/gobject_ptr.hpp"
#include "platform/gtk/gtk_desktop_services.hpp"
#include "platform/gtk/main_loop.hpp"
#include "platform/gtk/main_window.hpp"
#include "platform/gtk/page_bridge.hpp"
#include "platform/gtk/page_recovery.hpp"
#include "platform/gtk/unlock_keys.hpp"
#include "platform/gtk/web_view.hpp"
#include "qvd/text.hpp"

namespace zo::platform {

// Everything below is touched on the main loop only; other threads reach it through
// post_to_main_loop.
struct ShellState {
  AppContext context;
  ShellOptions options;
  ShellHooks hooks;
  GObjectPtr<GtkApplication> application;
  // Null until create_window and again after the window's "destroy" signal; code that runs later
  // must test it.
  GtkWidget* window = nullptr;
  WebKitWebView* view = nullptr;
  std::unique_ptr<GtkDesktopServices> desktop;
  int exit_code = 0;
  bool quit_requested = false;
};

namespace {

void request_quit(ShellState& state, int exit_code) {
  // After quit() ended the loop, ~Shell destroys the window and so comes here again: the early
  // return keeps the exit code and avoids a gtk_main_quit with no loop running.
  if (state.quit_requested) return;
  state.quit_requested = true;
  state.exit_code = exit_code;
  gtk_main_quit();
}

void route_command(const std::weak_ptr<ShellState>& weak_state, std::string name, nlohmann::ordered_json args,
                   pipeline::Reply reply) {
  // The page can post while the shell is being torn down; the lock keeps the state alive for this
  // call, or fails and the command is still answered.
  const std::shared_ptr<ShellState> state = weak_state.lock();
  if (!state) return reply.error("the application is closing");
  if (!state->hooks.commands) return reply.error("Command " + qvd::quoted_prefix(name) + " not found");
  state->hooks.commands(std::move(name), std::move(args), std::move(reply));
}

void on_window_destroyed(GtkWidget*, gpointer state_data) {
  auto& state = *static_cast<ShellState*>(state_data);
  // Cleared before quitting, so closures still queued see null instead of a destroyed widget.
  state.window = nullptr;
  state.view = nullptr;
  request_quit(state, 0);
}

// An automation session ends by closing its view. The page itself may not close the window:
// the view's close signal is only followed under automation.
void on_view_close(WebKitWebView*, gpointer state_data) {
  auto& state = *static_cast<ShellState*>(state_data);
  // Destroying the window runs on_window_destroyed, so a closed session ends the loop with exit
  // code 0.
  if (state.window != nullptr) gtk_widget_destroy(state.window);
}

// A later start of the same profile asked for the window (single_instance.hpp).
void on_later_start(GApplication*, gpointer state_data) {
  auto& state = *static_cast<ShellState*>(state_data);
  // gtk_window_present would also show a hidden window, so one configured as invisible is left
  // alone; the hook hears of the later start either way.
  if (state.window != nullptr && state.context.main_window.visible) gtk_window_present(GTK_WINDOW(state.window));
  if (state.hooks.on_run_event) state.hooks.on_run_event(RunEvent::later_start);
}

void create_window(const std::shared_ptr<ShellState>& state) {
  const WindowConfig& config = state->context.main_window;
  state->window = create_main_window(config, state->context.window_icon);
  state->view = create_web_view(WebViewSetup{
      .assets = state->context.assets,
      .folders = app_folders(state->context.identifier),
      .product_name = state->context.product_name,
      .version = state->context.version,
      .automation = state->options.automation,
      .route = [weak_state = std::weak_ptr<ShellState>(state)](std::string name, nlohmann::ordered_json args,
                                                                pipeline::Reply reply) {
        // Only a weak pointer is captured, so the view's command channel cannot prolong the
        // state's life.
        route_command(weak_state, std::move(name), std::move(args), std::move(reply));
      },
  });
  if (config.file_drop) {
    watch_file_drops(state->view, [view = state->view](const DragEvent& event) {
      // Invalid UTF-8 in the payload becomes the replacement character; the JSON library's default
      // would throw here, inside a GTK callback.
      emit_to_page(view, std::string(event.name),
                   event.payload().dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    });
  }
  watch_unlock_keys(state->window, process_unlock_key_sequence());
  // The container takes over the floating reference from create_web_view, so the view goes when
  // the window does.
  gtk_container_add(GTK_CONTAINER(state->window), GTK_WIDGET(state->view));
  gtk_application_add_window(state->application.get(), GTK_WINDOW(state->window));
  g_signal_connect(state->window, "destroy", G_CALLBACK(on_window_destroyed), state.get());
  if (state->options.automation) g_signal_connect(state->view, "close", G_CALLBACK(on_view_close), state.get());
  recover_page_after_web_process_ends(state->view, config.address);
  webkit_web_view_load_uri(state->view, std::string(config.address).c_str());
  present_main_window(state->window, config);
}

void start(const std::shared_ptr<ShellState>& state) {
  create_window(state);
  if (state->hooks.setup) state->hooks.setup();
  if (state->hooks.on_run_event) state->hooks.on_run_event(RunEvent::ready);
}

}  // namespace

void AppHandle::emit(std::string event, const nlohmann::ordered_json& payload) const {
  // The payload is turned into text on the caller's thread, so the reference need not outlive this
  // call.
  post_to_main_loop([state = state_, event = std::move(event),
                     text = payload.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)] {
    if (state->view != nullptr) emit_to_page(state->view, event, text);
  });
}

void AppHandle::quit(int exit_code) const {
  post_to_main_loop([state = state_, exit_code] { request_quit(*state, exit_code); });
}

void AppHandle::clear_web_data() const {
  post_to_main_loop([state = state_] {
    if (state->view == nullptr) return;
    WebKitWebsiteDataManager* data =
        webkit_web_context_get_website_data_manager(webkit_web_view_get_context(state->view));
    // A time span of 0 means data of any age. The clearing runs asynchronously and, without a
    // callback, its outcome is not reported.
    webkit_website_data_manager_clear(data, WEBKIT_WEBSITE_DATA_ALL, 0, nullptr, nullptr, nullptr);
  });
}

Shell::Shell(AppContext context, ShellOptions options, const SingleInstance& instance)
    : state_(std::make_shared<ShellState>(ShellState{
          .context = std::move(context),
          .options = options,
          .application = GObjectPtr<GtkApplication>::share(instance.application()),
      })) {
  // The state owns these services, so a shared pointer in the closure would be a cycle that never
  // frees either. The window is read at each call, as it does not exist yet.
  state_->desktop = std::make_unique<GtkDesktopServices>(
      [state = state_.get()] { return state->window != nullptr ? GTK_WINDOW(state->window) : nullptr; });
  g_signal_connect(state_->application.get(), "activate", G_CALLBACK(on_later_start), state_.get());
}

Shell::~Shell() {
  // The SingleInstance holds the application too, so it can outlive this shell and would otherwise
  // call on_later_start with a dangling state.
  g_signal_handlers_disconnect_by_data(state_->application.get(), state_.get());
  if (state_->window != nullptr) gtk_widget_destroy(state_->window);
}

std::unique_ptr<Shell> Shell::build(AppContext context, ShellOptions options, const SingleInstance& instance) {
  // The constructor is private, which rules out std::make_unique.
  return std::unique_ptr<Shell>(new Shell(std::move(context), options, instance));
}

std::shared_ptr<DesktopServices> AppHandle::desktop_services() const {
  // The pointer leads to the services but shares ownership of the whole state, so a holder keeps
  // both alive.
  return std::shared_ptr<DesktopServices>(state_, state_->desktop.get());
}

AppHandle Shell::handle() const { return AppHandle(state_); }

const AppContext& Shell::context() const { return state_->context; }

int Shell::run(ShellHooks hooks) {
  state_->hooks = std::move(hooks);
  // Queued rather than called, so that a quit() from setup or the ready hook meets a running loop.
  post_to_main_loop([state = state_] { start(state); });
  gtk_main();
  if (state_->hooks.on_run_event) state_->hooks.on_run_event(RunEvent::exit);
  return state_->exit_code;
}

}  // namespace zo::platform
