// hidapi's hidraw back end. hidapi keeps its last error in global state, so calls that report
// through it are serialised.

#include <hidapi/hidapi.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "hid/hidapi_listing.hpp"
#include "qvd/hid.hpp"
#include "qvd/text.hpp"

namespace qvd {
namespace {

std::string last_global_error() {
  const wchar_t* text = hid_error(nullptr);
  return text != nullptr ? narrow(text) : std::string("unknown hidapi error");
}

class HidapiDevice final : public HidDevice {
 public:
  explicit HidapiDevice(hid_device* handle) : handle_(handle) {}
  ~HidapiDevice() override { hid_close(handle_); }

  int write(std::span<const std::uint8_t> report) override { return hid_write(handle_, report.data(), report.size()); }

  int read(std::span<std::uint8_t> buffer, int timeout_ms) override {
    return hid_read_timeout(handle_, buffer.data(), buffer.size(), timeout_ms);
  }

  std::string last_error() const override {
    const wchar_t* text = hid_error(handle_);
    return text != nullptr ? narrow(text) : std::string("unknown hidapi error");
  }

 private:
  hid_device* handle_;
};

class HidapiBackend final : public HidBackend {
 public:
  Result<std::vector<HidDeviceInfo>> enumerate() override {
    std::lock_guard lock(mutex_);
    if (!initialised_) {
      if (hid_init() != 0) return fail(last_global_error());
      initialised_ = true;
    }
    hid_device_info* list = hid_enumerate(0, 0);
    std::vector<HidDeviceInfo> devices = listed_devices(list);
    hid_free_enumeration(list);  // a null list means no devices, not a failure
    return devices;
  }

  Result<std::unique_ptr<HidDevice>> open(const std::string& path) override {
    std::lock_guard lock(mutex_);
    if (!initialised_) {
      if (hid_init() != 0) return fail(last_global_error());
      initialised_ = true;
    }
    hid_device* handle = hid_open_path(path.c_str());
    if (handle == nullptr) {
      // hidraw nodes belong to root unless udev hands them to the seat user; say so plainly
      // instead of leaving the user with a bare errno text.
      if (::access(path.c_str(), R_OK | W_OK) != 0 && errno == EACCES) {
        return fail("permission denied on " + to_valid_utf8(path) +
                    ": this user may not use the key; install the udev rule 70-zevrin-ostrel.rules and replug the key");
      }
      return fail(last_global_error());
    }
    return std::unique_ptr<HidDevice>(std::make_unique<HidapiDevice>(handle));
  }

 private:
  std::mutex mutex_;
  bool initialised_ = false;
};

}  // namespace

std::unique_ptr<HidBackend> make_hidapi_backend() { return std::make_unique<HidapiBackend>(); }

}  // namespace qvd
