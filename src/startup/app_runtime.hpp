#pragma once
// The back end's running parts, for start-up: the async runtime with its blocking pool, the
// device client, the command dispatcher and the device monitor.
//
// Start-up wiring (run):
//   AppRuntime& runtime = process_app_runtime();
//   const AppLink link = app_link(shell->handle(), uninstall_context);   // with the desktop services
//   shell->run({.commands = runtime.command_handler(link),
//               .setup = [&] { /* panic hook, start line */ runtime.start_device_monitor(link.emit); },
//               ...});
// At exit, flush the log and end the process without destroying the runtime, so that a device
// operation under way is not waited for.

#include <memory>

#include "device/app_events.hpp"
#include "device/client.hpp"
#include "device/monitor.hpp"
#include "pipeline/command_channel.hpp"
#include "qvd/service.hpp"
#include "runtime/async_runtime.hpp"
#include "startup/app_link.hpp"
#include "startup/monitor_scheduler.hpp"

namespace zo {

class AppRuntime {
 public:
  // Requests go to `service`.
  explicit AppRuntime(qvd::DeviceService& service);
  // Requests go to `handler`, timed on `clock`.
  AppRuntime(device::DeviceClient::RequestHandler handler, qvd::Clock& clock);
  // Stops the monitor and the workers and waits for the blocking jobs under way.
  ~AppRuntime();
  AppRuntime(const AppRuntime&) = delete;
  AppRuntime& operator=(const AppRuntime&) = delete;

  // The dispatcher as the shell's command handler. Call on the main thread; the handler runs there.
  pipeline::CommandHandler command_handler(const AppLink& app);

  // Starts the device monitor, emitting to `window`: the first poll at once. Once.
  void start_device_monitor(device::WindowEmit window);
  void stop_device_monitor();

  AsyncRuntime& async_runtime() { return *runtime_; }

 private:
  device::DeviceClient client_;
  std::unique_ptr<AsyncRuntime> runtime_;
  RuntimeMonitorScheduler scheduler_;
  std::shared_ptr<device::DeviceMonitorTask> monitor_;
};

// The program's runtime over the process's device service: made on first use and never
// destroyed.
AppRuntime& process_app_runtime();

}  // namespace zo
