#include "startup/run.hpp"

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app_log/app_log.hpp"
#include "app_log/panic_hook.hpp"
#include "app_log/thresholds.hpp"
#include "app_log/targets.hpp"
#include "commands/folder_removal.hpp"
#include "commands/uninstall_environment.hpp"
#include "platform/app_folders.hpp"
#include "platform/app_identity.hpp"
#include "platform/command_line.hpp"
#include "platform/developer_mode.hpp"
#include "platform/embedded_assets.hpp"
#include "platform/gtk/app_context.hpp"
#include "platform/gtk/shell.hpp"
#include "platform/gtk/single_instance.hpp"
#include "qvd/log.hpp"
#include "startup/app_runtime.hpp"
#include "support/atomic_file.hpp"
#include "support/ledger_lock.hpp"
#include "support/private_files.hpp"
#include "startup/context_thread.hpp"
#ifdef ZO_TEST_KEYS
#include "testing/test_key_environment.hpp"
#endif

namespace zo {
namespace {

constexpr int kStartupFailureStatus = 101;
constexpr std::string_view kOsName = "linux";

int startup_failure(const std::string& text) {
  std::fprintf(stderr, "error: %s\n", text.c_str());
  return kStartupFailureStatus;
}

void setup_app(AppRuntime& runtime, const AppLink& link) {
  app_log::install_panic_hook();
  app_log::info(app_log::targets::application, "{} {} started (os: {}, device mode: Local)", platform::kProductName,
                platform::kVersion, kOsName);
  runtime.start_device_monitor(link.emit);
}

// A crash must not write the PINs of recent commands to disk. The hard limit goes too, so
// nothing later in the process can raise it again. The process stays dumpable
// (PR_SET_DUMPABLE) on purpose: that would also make its /proc files root's and keep the
// user's own tools (memory figures, debuggers) out, for no gain against code that already
// runs as the user.
void forbid_core_dumps() {
  const rlimit no_core{.rlim_cur = 0, .rlim_max = 0};
  if (setrlimit(RLIMIT_CORE, &no_core) != 0) std::perror("setrlimit(RLIMIT_CORE)");
}

// Writes killed part-way on an earlier run left full copies of the ledger behind, records the
// user deleted since among them. Under the ledger lock, so that no writer of another program in
// the same folder loses its file while it writes.
void clear_interrupted_writes(const std::filesystem::path& data_folder) {
  const auto lock = support::lock_ledger_files(std::optional(data_folder));
  if (const std::size_t removed = support::remove_interrupted_writes(data_folder)) {
    app_log::info(app_log::targets::application, "Removed {} temporary files of interrupted writes", removed);
  }
}

void on_run_event(platform::RunEvent event) {
  if (event == platform::RunEvent::later_start) {
    app_log::info(app_log::targets::application, "Another start of {} raised this window", platform::kProductName);
  }
  if (event == platform::RunEvent::exit) app_log::info(app_log::targets::application, "{} exiting", platform::kProductName);
}

}  // namespace

int run(int argc, char** argv) {
  forbid_core_dumps();
  support::keep_new_files_private();
  const platform::ShellOptions options = platform::parse_command_line(argc, argv);

  const platform::AppFolders folders = platform::app_folders(platform::kAppIdentifier);
  auto instance = platform::SingleInstance::claim(platform::kAppIdentifier, platform::kProductName, folders.data);
  if (!instance) return startup_failure("building the application failed: " + instance.error());
  if (instance->started_elsewhere()) {
    std::fprintf(stderr, "%s is already running; its window was brought to the front.\n",
                 std::string(platform::kProductName).c_str());
    return 0;
  }
  platform::restrict_app_folders(folders);
  // For placing a stall with a key: every HID frame and every wait for the device lock.
  app_log::log_core_at_debug(std::getenv("ZO_DEBUG_LOG") != nullptr);
  platform::create_web_view_folders(folders);
  if (auto log = app_log::configure(folders.log); !log) {
    return startup_failure("building the application failed: the log folder cannot be created: " + log.error());
  }
  qvd::set_log_sink(
      [](qvd::LogLevel level, std::string_view target, std::string_view message) {
        app_log::log(static_cast<app_log::Level>(level), target, message);
      },
      [](qvd::LogLevel level, std::string_view target) {
        return app_log::would_log(static_cast<app_log::Level>(level), target);
      });
  clear_interrupted_writes(folders.data);
  platform::process_developer_mode().keep_in(folders.config / platform::kDeveloperModeFileName);

  auto context = build_context_on_startup_thread([] {
    return platform::build_app_context(platform::embedded_asset_table(), platform::embedded_window_icon_png());
  });
  if (!context) return startup_failure(context.error());

#ifdef ZO_TEST_KEYS
  testing::install_test_key_backend_from_environment();
#endif

  auto shell = platform::Shell::build(std::move(*context), options, *instance);

  commands::FolderRemovalAfterExit folder_removal;
  const platform::AppHandle app = shell->handle();
  const AppLink link = app_link(
      app, commands::system_uninstall_context(platform::kAppIdentifier, [app] { app.clear_web_data(); }, folder_removal));
  AppRuntime& runtime = process_app_runtime();

  const int exit_code = shell->run(platform::ShellHooks{
      .commands = runtime.command_handler(link),
      .setup = [&runtime, &link] { setup_app(runtime, link); },
      .on_run_event = on_run_event,
  });

  // The window and its web view go first: they write into the folders an uninstall removes.
  shell.reset();
  app_log::flush();
  folder_removal.run();
  // Device work still under way is not waited for: the process ends here.
  std::_Exit(exit_code);
}

}  // namespace zo
