#include "startup/app_runtime.hpp"

#include "pipeline/dispatcher.hpp"
#include "startup/command_table.hpp"

namespace zo {

AppRuntime::AppRuntime(qvd::DeviceService& service)
    : client_(service), runtime_(std::make_unique<AsyncRuntime>()), scheduler_(*runtime_) {}

AppRuntime::AppRuntime(device::DeviceClient::RequestHandler handler, qvd::Clock& clock)
    : client_(std::move(handler), clock), runtime_(std::make_unique<AsyncRuntime>()), scheduler_(*runtime_) {}

AppRuntime::~AppRuntime() {
  stop_device_monitor();
  // Before the scheduler goes: the runtime's timers and jobs still refer to it.
  runtime_.reset();
}

pipeline::CommandHandler AppRuntime::command_handler(const AppLink& app) {
  auto dispatcher = std::make_shared<const pipeline::CommandDispatcher>(*runtime_, command_routes(client_, app));
  return [dispatcher](std::string name, qvd::Json args, pipeline::Reply reply) {
    dispatcher->dispatch(std::move(name), std::move(args), std::move(reply));
  };
}

void AppRuntime::start_device_monitor(device::WindowEmit window) {
  monitor_ = device::DeviceMonitorTask::start(
      device::DeviceMonitor(std::move(window)), [this] { return device::poll_device_status(client_); }, scheduler_);
}

void AppRuntime::stop_device_monitor() {
  if (monitor_) monitor_->stop();
}

AppRuntime& process_app_runtime() {
  // Never destroyed: the process ends without waiting for the work under way.
  static AppRuntime* const runtime = new AppRuntime(qvd::process_device_service());
  return *runtime;
}

}  // namespace zo
