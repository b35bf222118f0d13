#pragma once
// The web-view shell: one GTK window with a WebKit web view showing the embedded front end,
// the GTK main loop, the page's command channel, events to the page, the desktop services the
// shell services use (shell_services.hpp) and dragged files.
//
// Use, on the main thread, once the display is open (single_instance.hpp):
//   auto shell = Shell::build(context, options, instance);
//   AppHandle app = shell->handle();                // for the command handler and background work
//   int code = shell->run({.commands = …, .setup = …, .on_run_event = …});
// run() creates the window when the loop starts, then calls `setup`, then reports
// RunEvent::ready; it returns, with the exit code, once the window is closed or quit() was
// called, after reporting RunEvent::exit. A later start of the same profile raises the window
// and is reported as RunEvent::later_start.

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "pipeline/command_channel.hpp"
#include "platform/command_line.hpp"
#include "platform/gtk/app_context.hpp"
#include "platform/gtk/single_instance.hpp"
#include "platform/shell_services.hpp"

namespace zo::platform {

struct ShellState;

// The running application as background work sees it. Cheap to copy; every member is safe to
// call from any thread and takes effect on the main loop, in call order.
class AppHandle {
 public:
  // Calls the page's event listeners for `event` with `payload`. Dropped while no page is
  // loaded (before the window exists, after it is gone, or before the page installed its
  // listener entry point).
  void emit(std::string event, const nlohmann::ordered_json& payload) const;
  // Ends the main loop; run() returns `exit_code`. Only the first request counts.
  void quit(int exit_code) const;
  // Clears everything the web view stored for the page (local storage, caches, cookies).
  void clear_web_data() const;
  // The desktop's dialogs and launchers, modal to the window while it exists. Main loop only.
  std::shared_ptr<DesktopServices> desktop_services() const;

 private:
  friend class Shell;
  explicit AppHandle(std::shared_ptr<ShellState> state) : state_(std::move(state)) {}
  std::shared_ptr<ShellState> state_;
};

enum class RunEvent { ready, later_start, exit };

struct ShellHooks {
  pipeline::CommandHandler commands;     // every command the page sends
  std::function<void()> setup;           // on the main loop, once the window exists
  std::function<void(RunEvent)> on_run_event;
};

class Shell {
 public:
  // The window of the instance's first start; later starts of the profile raise it.
  static std::unique_ptr<Shell> build(AppContext context, ShellOptions options, const SingleInstance& instance);

  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;
  ~Shell();

  AppHandle handle() const;
  const AppContext& context() const;

  // Runs the main loop until the window is closed or quit() is called; the exit code.
  int run(ShellHooks hooks);

 private:
  Shell(AppContext context, ShellOptions options, const SingleInstance& instance);

  std::shared_ptr<ShellState> state_;
};

}  // namespace zo::platform
