#include "fido/device_lock.hpp"

#include <chrono>
#include <string>

#include "fido/operation_texts.hpp"
#include "qvd/log.hpp"

namespace qvd::fido {

std::unique_lock<std::mutex> take_device_lock(DeviceService& service) {
  const auto asked = service.clock().now();
  std::unique_lock lock(service.state().device_lock);
  if (log_enabled(LogLevel::Debug, kServiceLogTarget)) {
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(service.clock().now() - asked);
    log(LogLevel::Debug, kServiceLogTarget, "waited " + std::to_string(waited.count()) + " ms for the device lock");
  }
  return lock;
}

}  // namespace qvd::fido
