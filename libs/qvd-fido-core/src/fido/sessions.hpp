#pragma once
// Opening the key an operation works on. An open key holds the device lock for its whole life;
// letting it go (its destructor) closes the device and then releases the lock.

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "ctap2/client.hpp"
#include "ctaphid/connection.hpp"
#include "fido/device_entry.hpp"
#include "qvd/result.hpp"
#include "qvd/service.hpp"

namespace qvd::fido {

inline constexpr int kOpenAttempts = 4;
inline constexpr std::chrono::milliseconds kOpenRetryPause{150};

// A key spoken to with the core's own CTAPHID code. Members are destroyed in reverse order:
// the device closes before the lock is released.
struct RawHidSession {
  std::unique_lock<std::mutex> device_lock;
  ctaphid::Connection connection;
  std::string display_name;
  std::uint16_t vendor_id = 0;
  std::uint16_t product_id = 0;
};

// A key opened through the CTAP2 client.
struct FidoSession {
  std::unique_lock<std::mutex> device_lock;
  ctap2::Device device;
  DeviceEntry selected;
  bool force_pin_change_pending = false;
};

// Tries `attempt` up to four times (or `attempts`), 150 ms apart; a key that was just plugged in
// may refuse the first opens while udev is still applying access rights.
template <class Attempt>
auto with_open_retries(Clock& clock, Attempt attempt, int attempts = kOpenAttempts) -> decltype(attempt()) {
  auto result = attempt();
  for (int tried = 1; !result && tried < attempts; ++tried) {
    clock.sleep_for(kOpenRetryPause);
    result = attempt();
  }
  return result;
}

// The key a later step of an operation must find: the device id its first step opened. Between
// steps other requests may run and the selection may move; a later step that would open another
// key fails with the SELECTED_DEVICE_GONE text rather than work on a key the first step never saw.
using ExpectedKey = std::optional<std::string>;

Result<RawHidSession> open_raw_session(DeviceService& service, const ExpectedKey& expected = std::nullopt);
Result<FidoSession> open_fido_session(DeviceService& service, ctap2::ClientSettings settings,
                                      const ExpectedKey& expected = std::nullopt);

}  // namespace qvd::fido
