#pragma once
// The process-wide device lock, taken for one request's work on a key. At debug level the
// service says how long the request waited for it: a long wait is another request holding the
// key, and tells such a stall from one on the wire.

#include <mutex>

#include "qvd/service.hpp"

namespace qvd::fido {

std::unique_lock<std::mutex> take_device_lock(DeviceService& service);

}  // namespace qvd::fido
