#pragma once
// The device monitor's cycles on the async runtime: each poll a job on the blocking pool, each
// pause a timer of the runtime.

#include "device/monitor.hpp"
#include "runtime/async_runtime.hpp"

namespace zo {

class RuntimeMonitorScheduler final : public device::MonitorScheduler {
 public:
  explicit RuntimeMonitorScheduler(AsyncRuntime& runtime) : runtime_(runtime) {}

  // A poll job that did not complete gives no status.
  void poll_in_background(std::function<Status()> poll, std::function<void(Status)> done) override {
    runtime_.run_blocking<Status>(std::move(poll), [done = std::move(done)](JobOutcome<Status> outcome) {
      done(outcome.value ? std::move(*outcome.value) : Status());
    });
  }

  void after(std::chrono::milliseconds pause, std::function<void()> next) override {
    runtime_.after(pause, std::move(next));
  }

 private:
  AsyncRuntime& runtime_;
};

}  // namespace zo
