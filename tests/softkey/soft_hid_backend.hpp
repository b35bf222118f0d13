#pragma once
// A HID layer of software keys for tests: keys and other HID devices are plugged in at paths,
// enumerated in plug order and opened like hidraw nodes. Reads wait on the clock given to the
// backend, so with a FakeClock a key's keep-alives and delayed replies arrive at the right
// clock times without anyone sleeping.
//
// Thread safety: one mutex guards the backend and its devices, so enumeration may run on another
// thread while a device is read. Each open device is used by one thread at a time. Keys are
// configured (faults, delays) while no request is running on them.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "qvd/clock.hpp"
#include "qvd/hid.hpp"
#include "softkey/key_config.hpp"
#include "softkey/soft_key.hpp"

namespace softkey {

// What reads and writes on a hidraw node of an unplugged device fail with.
inline constexpr std::string_view kRemovedDeviceText = "No such device";

// hidapi's text for a failed open: "Failed to open a device with path '<path>': <reason>".
std::string open_failure_text(std::string_view path, std::string_view reason);
// The same with the reason a node gives while udev has not yet granted access to it.
std::string permission_denied_text(std::string_view path);

class SoftHidBackend : public qvd::HidBackend {
 public:
  static constexpr int kEveryTime = -1;

  explicit SoftHidBackend(qvd::Clock& clock);
  ~SoftHidBackend() override;
  SoftHidBackend(const SoftHidBackend&) = delete;
  SoftHidBackend& operator=(const SoftHidBackend&) = delete;

  qvd::Result<std::vector<qvd::HidDeviceInfo>> enumerate() override;
  qvd::Result<std::unique_ptr<qvd::HidDevice>> open(const std::string& path) override;

  // A new key at `path` (the configuration's path is set to it). It enumerates after every
  // device plugged before it.
  SoftKey& plug(const std::string& path, KeyConfig config);
  // A HID device that is not a FIDO key (a keyboard, say): listed, opened, never answers.
  void plug_other_device(qvd::HidDeviceInfo info);
  // The device disappears: open handles fail from now on. A key is kept aside with its
  // persistent state, ready for replug.
  void unplug(const std::string& path);
  // Power cycle: the key (plugged or unplugged before) comes back at the end of the enumeration
  // with its RAM state reset and its persistent state kept; earlier handles stay dead.
  SoftKey& replug(const std::string& path);
  // The same, plugged into another port: the key comes back at `new_path`.
  SoftKey& replug(const std::string& path, const std::string& new_path);
  // The key plugged at `path`, or nullptr.
  SoftKey* key(const std::string& path);

  // Enumeration fails with `text` the next `times` times (kEveryTime: until restored).
  void fail_enumeration(std::string text, int times = kEveryTime);
  void restore_enumeration();
  // The next `count` opens of `path` fail with `text` (see open_failure_text).
  void fail_next_opens(const std::string& path, int count, std::string text);
  // The device is unplugged right after the key has taken `reports` more output reports, so a
  // request can be cut off in the middle or between request and reply.
  void unplug_after_reports(const std::string& path, int reports);
  // How many handles of the device at `path` are open.
  int open_handles(const std::string& path) const;

  struct Shared;  // the state devices share with the backend; defined with the backend

 private:
  std::shared_ptr<Shared> shared_;
};

}  // namespace softkey
