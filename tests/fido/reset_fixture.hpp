#pragma once
// The device service over software keys that a scripted user plugs, unplugs, touches and
// cancels while a reset runs. The user reacts to the wizard's steps as the window shows them;
// an action set for a clock time happens at the first enumeration, open or finished read that
// comes at or after it, as a person's actions fall between two polls of the program.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "qvd/service.hpp"
#include "softkey/fake_clock.hpp"
#include "softkey/soft_hid_backend.hpp"

namespace fido_test {

class UserAtTheKeys : public qvd::HidBackend {
 public:
  UserAtTheKeys(softkey::SoftHidBackend& keys, softkey::FakeClock& clock) : keys_(keys), clock_(clock) {}

  // `action` happens once `delay` has passed on the clock.
  void after(std::chrono::milliseconds delay, std::function<void()> action) {
    actions_.emplace(clock_.now() + delay, std::move(action));
  }
  // Run before each listing and before each report written to a key, with how many came before.
  std::function<void(int listings)> before_listing;
  std::function<void(int reports)> before_write;
  // Run before each read from a key with the last report the key delivered (empty before the
  // first): bytes it answers arrive in place of a read from the key, as a stray fragment would.
  std::function<std::optional<std::vector<std::uint8_t>>(std::span<const std::uint8_t> last_report)> interject_read;

  qvd::Result<std::vector<qvd::HidDeviceInfo>> enumerate() override {
    act();
    if (before_listing) before_listing(listings_);
    ++listings_;
    return keys_.enumerate();
  }

  qvd::Result<std::unique_ptr<qvd::HidDevice>> open(const std::string& path) override {
    act();
    auto device = keys_.open(path);
    if (!device) return device.failure();
    return std::unique_ptr<qvd::HidDevice>(std::make_unique<WatchedDevice>(std::move(*device), *this));
  }

 private:
  class WatchedDevice : public qvd::HidDevice {
   public:
    WatchedDevice(std::unique_ptr<qvd::HidDevice> device, UserAtTheKeys& user)
        : device_(std::move(device)), user_(user) {}
    int write(std::span<const std::uint8_t> report) override {
      if (user_.before_write) user_.before_write(user_.reports_);
      ++user_.reports_;
      return device_->write(report);
    }
    int read(std::span<std::uint8_t> buffer, int timeout_ms) override {
      if (user_.interject_read) {
        if (const auto stray = user_.interject_read(last_report_)) {
          std::copy(stray->begin(), stray->end(), buffer.begin());
          return static_cast<int>(stray->size());
        }
      }
      const int read = device_->read(buffer, timeout_ms);
      if (read > 0) last_report_.assign(buffer.begin(), buffer.begin() + read);
      user_.act();
      return read;
    }
    std::string last_error() const override { return device_->last_error(); }

   private:
    std::unique_ptr<qvd::HidDevice> device_;
    UserAtTheKeys& user_;
    std::vector<std::uint8_t> last_report_;
  };

  void act() {
    while (!actions_.empty() && actions_.begin()->first <= clock_.now()) {
      auto action = std::move(actions_.begin()->second);
      actions_.erase(actions_.begin());
      action();
    }
  }

  softkey::SoftHidBackend& keys_;
  softkey::FakeClock& clock_;
  std::multimap<softkey::FakeClock::time_point, std::function<void()>> actions_;
  int listings_ = 0;
  int reports_ = 0;
};

struct ResetEnv {
  softkey::FakeClock clock;
  softkey::SoftHidBackend keys{clock};
  UserAtTheKeys user{keys, clock};
  qvd::DeviceService service{user, clock};
  std::vector<qvd::Json> events;  // reset-progress payloads, in order
  // What the user does when the window shows a step ("waitingForUnplug", ...).
  std::map<std::string, std::function<void()>> on_step;

  qvd::ServiceAnswer run(qvd::ServiceRequest request) {
    return service.handle_request(std::move(request), qvd::EventSink{this, &ResetEnv::record});
  }

  std::vector<std::string> steps() const {
    std::vector<std::string> names;
    for (const qvd::Json& event : events) names.push_back(event.value("step", ""));
    return names;
  }

  // The cancel the window sends, on its own thread in the program.
  void cancel() { ASSERT_TRUE(service.handle_request(qvd::CancelReset{}, qvd::discarding_sink()).ok()); }

 private:
  static void record(void* context, std::string_view event, qvd::Json payload) {
    auto& env = *static_cast<ResetEnv*>(context);
    EXPECT_EQ(event, "reset-progress");
    const std::string step = payload.value("step", "");
    env.events.push_back(std::move(payload));
    if (const auto reaction = env.on_step.find(step); reaction != env.on_step.end()) reaction->second();
  }
};

// A key with a PIN and a passkey, so that a wipe shows.
inline softkey::SoftKey& plug_key_with_passkey(ResetEnv& env, const std::string& path, softkey::KeyConfig config) {
  softkey::SoftKey& key = env.keys.plug(path, std::move(config));
  key.add_resident_credential({.rp_id = "example.com", .user_id = {7}});
  return key;
}

inline bool wiped(const softkey::SoftKey& key) { return key.stored().credentials.empty() && !key.stored().pin; }

// The key the wizard tests reset: a named product with a serial number and a PIN.
inline softkey::KeyConfig desk_key() {
  softkey::KeyConfig config = softkey::KeyConfig::ctap21().with_pin("1234");
  config.product = "Desk Key";
  config.serial = "DK-0042";
  return config;
}

}  // namespace fido_test
