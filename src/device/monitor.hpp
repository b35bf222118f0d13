#pragma once
// The device monitor: one background loop for the life of the process that polls the
// connection state and tells the window when the connected keys, the selected key or the
// service flag change, with the event device-status-changed carrying the whole status. The
// page gets its first status by its own request; the monitor reports only changes.
//
// Cycles: the first poll at once; the next 800 ms after a poll that gave a status (changed or
// not), 400 ms after one that gave none (failed, answered null while the reset wizard runs, or
// its job did not complete). Polls never overlap.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "device/app_events.hpp"
#include "device/client.hpp"
#include "device/events.hpp"
#include "qvd/device_status.hpp"

namespace zo::device {

inline constexpr std::chrono::milliseconds kPauseAfterStatus{800};
inline constexpr std::chrono::milliseconds kPauseWithoutStatus{400};

// One poll: pollDeviceStatus through the client (quiet, discarding sink). Nothing when the
// device core answered null, failed, or sent a status that does not read; the client's quiet
// log has recorded the failure.
std::optional<qvd::DeviceStatusEvent> poll_device_status(DeviceClient& client);

// What the monitor remembers and how it reacts to one poll. Starts from no keys, no selection
// and the flag false, so a first poll without keys reports nothing.
class DeviceMonitor {
 public:
  explicit DeviceMonitor(WindowEmit window) : window_(std::move(window)) {}

  // Compares the status with the remembered one: the number of keys, each key in list order
  // (vid, pid, id, product name), the selected id, the service-unavailable flag. On a change:
  // logs "Connected keys changed: {n} key(s)" when the keys differ, remembers the new values
  // and emits the status; a failed emit is logged and, the values being remembered, not
  // repeated. Answers the pause before the next poll.
  std::chrono::milliseconds observe(const std::optional<qvd::DeviceStatusEvent>& status);

 private:
  WindowEmit window_;
  std::vector<qvd::ConnectedDeviceDto> devices_;
  std::optional<std::string> selected_device_id_;
  bool service_unavailable_ = false;
};

// Where the monitor's cycles run: the poll as a job on the blocking pool, the pause on a timer.
class MonitorScheduler {
 public:
  using Status = std::optional<qvd::DeviceStatusEvent>;
  virtual ~MonitorScheduler() = default;
  // Runs `poll` in the background, then `done` with its status, or with nothing when the job
  // did not complete.
  virtual void poll_in_background(std::function<Status()> poll, std::function<void(Status)> done) = 0;
  // Runs `next` once `pause` has passed.
  virtual void after(std::chrono::milliseconds pause, std::function<void()> next) = 0;
};

// The running loop. Stopping lets the cycle under way end without emitting and starts no other.
class DeviceMonitorTask {
 public:
  using Poll = std::function<MonitorScheduler::Status()>;

  // Starts the first cycle at once. `scheduler` must outlive the task's cycles.
  static std::shared_ptr<DeviceMonitorTask> start(DeviceMonitor monitor, Poll poll, MonitorScheduler& scheduler);
  void stop() { stopped_.store(true); }

  DeviceMonitorTask(DeviceMonitor monitor, Poll poll, MonitorScheduler& scheduler)
      : monitor_(std::move(monitor)), poll_(std::move(poll)), scheduler_(scheduler) {}

 private:
  static void cycle(const std::shared_ptr<DeviceMonitorTask>& task);

  DeviceMonitor monitor_;  // touched by one cycle at a time
  Poll poll_;
  MonitorScheduler& scheduler_;
  std::atomic<bool> stopped_{false};
};

}  // namespace zo::device
