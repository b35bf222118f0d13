/*
 * Keeps a list of software HID devices behind one mutex and hands out handles that behave like
 * open hidraw nodes. A write passes a report to the key and copies what the key emitted into the
 * input queues of the open handles. A read first lets the key do the work that is due on the
 * clock, then takes a report from its own queue or sleeps until the next event or its deadline.
 * The device list and the ordered failures sit in one block owned jointly by the backend and its
 * open devices. Unplugging cuts the link between handles and device and shelves the key, from
 * where a replug takes it back.
 */
#include "softkey/soft_hid_backend.hpp"

#include <algorithm>
#include <deque>
#include <mutex>

namespace softkey {
namespace {

qvd::HidDeviceInfo key_info(const KeyConfig& config) {
  qvd::HidDeviceInfo info;
  info.path = config.path;
  info.vendor_id = config.vendor_id;
  info.product_id = config.product_id;
  info.product = config.product;
  info.serial = config.serial;
  info.usage_page = config.usage_page;
  info.usage = config.usage;
  return info;
}

}  // namespace

// The methods here take no lock, so the caller must already hold `mutex`. They cannot lock it
// themselves, because it is not recursive.
struct SoftHidBackend::Shared {
  struct Slot;
  // One open handle of a device node. Like hidraw, every open handle gets its own copy of each
  // input report. `slot` is cleared when the device goes away.
  struct Handle {
    Slot* slot = nullptr;
    std::deque<Report> input;
  };
  struct Slot {
    qvd::HidDeviceInfo info;
    std::unique_ptr<SoftKey> key;  // empty for a device that is not a FIDO key
    bool reads_with_report_id = false;
    // Raw pointers into the open device objects. A closing device erases its own entry, and
    // remove() clears the pointers in the other direction, so neither side is left pointing at a
    // dead object.
    std::vector<Handle*> handles;
    // Counts down with accepted writes to a key; the step from 1 to 0 removes the device. Zero or
    // a negative value leaves it plugged in.
    int unplug_after_reports = -1;
  };

  explicit Shared(qvd::Clock& clock_in) : clock(clock_in) {}

  Slot* find(const std::string& path) {
    const auto found = std::find_if(slots.begin(), slots.end(), [&path](const auto& slot) { return slot->info.path == path; });
    return found == slots.end() ? nullptr : found->get();
  }

  // Hands what the key emitted to every open handle.
  void deliver(Slot& slot) {
    if (!slot.key) return;
    // take_output() empties the key's queue, so a report is handed out once and a handle opened
    // later does not see it.
    for (const Report& report : slot.key->take_output()) {
      for (Handle* handle : slot.handles) handle->input.push_back(report);
    }
  }

  // `path` may refer to the string inside the slot being removed, as it does when write() calls
  // this, so it must not be used after the erase. An unknown path is ignored.
  void remove(const std::string& path) {
    const auto found = std::find_if(slots.begin(), slots.end(), [&path](const auto& slot) { return slot->info.path == path; });
    if (found == slots.end()) return;
    for (Handle* handle : (*found)->handles) {
      handle->slot = nullptr;
      handle->input.clear();
    }
    // Only the pointer moves, so references to the key given out earlier stay valid while it lies
    // on the shelf.
    if ((*found)->key) shelf[path] = std::move((*found)->key);
    slots.erase(found);
  }

  std::mutex mutex;
  qvd::Clock& clock;
  // Held by pointer so that a slot keeps its address when the vector grows or closes a gap;
  // Handle::slot depends on that.
  std::vector<std::unique_ptr<Slot>> slots;  // in plug order
  std::map<std::string, std::unique_ptr<SoftKey>> shelf;  // keys unplugged, waiting to be plugged again
  std::map<std::string, std::pair<int, std::string>> failing_opens;
  // A positive value counts the failures still to come, a negative one fails until restored, and 0
  // means none.
  int failing_enumerations = 0;
  std::string enumeration_failure;
};

namespace {

using Slot = SoftHidBackend::Shared::Slot;
using Handle = SoftHidBackend::Shared::Handle;

class SoftHidDevice : public qvd::HidDevice {
 public:
  // Takes no lock because open() constructs the device while holding the mutex.
  SoftHidDevice(std::shared_ptr<SoftHidBackend::Shared> shared, Slot& slot) : shared_(std::move(shared)) {
    handle_.slot = &slot;
    slot.handles.push_back(&handle_);
  }

  ~SoftHidDevice() override {
    std::lock_guard lock(shared_->mutex);
    if (handle_.slot) std::erase(handle_.slot->handles, &handle_);
  }

  int write(std::span<const std::uint8_t> report) override {
    std::lock_guard lock(shared_->mutex);
    Slot* slot = handle_.slot;
    if (!slot) return failed(std::string(kRemovedDeviceText));
    // The size limit includes the leading report id byte, which must be 0.
    if (report.empty() || report.size() > qvd::kHidOutputReportSize || report[0] != 0) {
      return failed("Invalid argument");
    }
    if (slot->key) {
      // Starting from zeros pads a short write: 9 bytes carry 8 bytes of data, and the other 56
      // stay 0.
      Report output{};
      std::copy(report.begin() + 1, report.end(), output.begin());
      slot->key->receive(output);
      shared_->deliver(*slot);
      // With a count of 2, the first write leaves 1 and the second removes the device but still
      // returns its size. Removal also clears the queues, so replies delivered just above are
      // lost. `slot` is dangling afterwards.
      if (slot->unplug_after_reports > 0 && --slot->unplug_after_reports == 0) shared_->remove(slot->info.path);
    }
    error_.clear();
    return static_cast<int>(report.size());
  }

  int read(std::span<std::uint8_t> buffer, int timeout_ms) override {
    std::unique_lock lock(shared_->mutex);
    const auto start = shared_->clock.now();
    // A blocking read waits for the key's next event only: nothing else would ever arrive.
    std::optional<qvd::Clock::time_point> deadline;
    if (timeout_ms >= 0) deadline = start + std::chrono::milliseconds(timeout_ms);
    while (true) {
      // Looked up again on each pass, since another thread may have unplugged the device during
      // the sleep.
      Slot* slot = handle_.slot;
      if (!slot) return failed(std::string(kRemovedDeviceText));
      if (slot->key) {
        slot->key->run_due();
        shared_->deliver(*slot);
      }
      if (!handle_.input.empty()) return take(buffer, slot->reads_with_report_id);

      const auto now = shared_->clock.now();
      auto target = deadline;
      if (slot->key) {
        const auto due = slot->key->next_due();
        // The earlier of deadline and key event wins. With a 250 ms timeout and an event due after
        // 100 ms, the loop sleeps 100, runs the event and, if no report came of it, waits the
        // other 150.
        if (due && (!target || *due < *target)) target = due;
      }
      if (!target || *target <= now) {
        error_.clear();
        return 0;
      }
      // Rounded up, because a remainder below one millisecond would otherwise become a zero pause
      // and the loop could spin without the clock moving.
      const auto pause = std::chrono::ceil<std::chrono::milliseconds>(*target - now);
      lock.unlock();
      shared_->clock.sleep_for(pause);
      lock.lock();
    }
  }

  std::string last_error() const override { return error_; }

 private:
  int failed(std::string text) {
    error_ = std::move(text);
    return -1;
  }

  int take(std::span<std::uint8_t> buffer, bool with_report_id) {
    const Report report = handle_.input.front();
    handle_.input.pop_front();
    std::vector<std::uint8_t> bytes;
    if (with_report_id) bytes.push_back(0);
    bytes.insert(bytes.end(), report.begin(), report.end());
    // A buffer shorter than the report gets its beginning; the rest is lost, as the report has
    // already left the queue.
    const std::size_t size = std::min(bytes.size(), buffer.size());
    std::copy_n(bytes.begin(), size, buffer.begin());
    error_.clear();
    return static_cast<int>(size);
  }

  std::shared_ptr<SoftHidBackend::Shared> shared_;
  Handle handle_;
  std::string error_;
};

}  // namespace

std::string open_failure_text(std::string_view path, std::string_view reason) {
  return "Failed to open a device with path '" + std::string(path) + "': " + std::string(reason);
}

std::string permission_denied_text(std::string_view path) { return open_failure_text(path, "Permission denied"); }

SoftHidBackend::SoftHidBackend(qvd::Clock& clock) : shared_(std::make_shared<Shared>(clock)) {}

SoftHidBackend::~SoftHidBackend() {
  // Devices still open outlive the backend; they find their device gone.
  std::lock_guard lock(shared_->mutex);
  while (!shared_->slots.empty()) shared_->remove(shared_->slots.front()->info.path);
}

qvd::Result<std::vector<qvd::HidDeviceInfo>> SoftHidBackend::enumerate() {
  std::lock_guard lock(shared_->mutex);
  if (shared_->failing_enumerations != 0) {
    if (shared_->failing_enumerations > 0) --shared_->failing_enumerations;
    return qvd::fail(shared_->enumeration_failure);
  }
  std::vector<qvd::HidDeviceInfo> devices;
  for (const auto& slot : shared_->slots) devices.push_back(slot->info);
  return devices;
}

qvd::Result<std::unique_ptr<qvd::HidDevice>> SoftHidBackend::open(const std::string& path) {
  std::lock_guard lock(shared_->mutex);
  // Tested before the lookup, so an ordered failure also applies to a path where nothing is
  // plugged.
  const auto failing = shared_->failing_opens.find(path);
  if (failing != shared_->failing_opens.end()) {
    // Copied first, because the erase below destroys the stored text.
    const std::string text = failing->second.second;
    if (--failing->second.first <= 0) shared_->failing_opens.erase(failing);
    return qvd::fail(text);
  }
  Slot* slot = shared_->find(path);
  if (!slot) return qvd::fail(open_failure_text(path, "No such file or directory"));
  return std::unique_ptr<qvd::HidDevice>(std::make_unique<SoftHidDevice>(shared_, *slot));
}

SoftKey& SoftHidBackend::plug(const std::string& path, KeyConfig config) {
  std::lock_guard lock(shared_->mutex);
  shared_->remove(path);
  // remove() has just shelved a key that was plugged here. Dropping it ends that key's life, and
  // references to it become invalid.
  shared_->shelf.erase(path);
  config.path = path;
  auto slot = std::make_unique<Slot>();
  slot->info = key_info(config);
  slot->reads_with_report_id = config.reads_with_report_id;
  slot->key = std::make_unique<SoftKey>(std::move(config), shared_->clock);
  SoftKey& key = *slot->key;
  shared_->slots.push_back(std::move(slot));
  return key;
}

void SoftHidBackend::plug_other_device(qvd::HidDeviceInfo info) {
  std::lock_guard lock(shared_->mutex);
  shared_->remove(info.path);
  auto slot = std::make_unique<Slot>();
  slot->info = std::move(info);
  shared_->slots.push_back(std::move(slot));
}

void SoftHidBackend::unplug(const std::string& path) {
  std::lock_guard lock(shared_->mutex);
  shared_->remove(path);
}

SoftKey& SoftHidBackend::replug(const std::string& path) { return replug(path, path); }

SoftKey& SoftHidBackend::replug(const std::string& path, const std::string& new_path) {
  std::lock_guard lock(shared_->mutex);
  shared_->remove(path);
  shared_->remove(new_path);
  // A key that was still plugged has been shelved by the removal above, so both cases meet here.
  // at() throws std::out_of_range if no key was ever kept under `path`.
  std::unique_ptr<SoftKey> key = std::move(shared_->shelf.at(path));
  shared_->shelf.erase(path);
  key->power_cycle();
  // Has to come before key_info(), which copies the path from the key's configuration.
  key->move_to(new_path);
  auto slot = std::make_unique<Slot>();
  slot->info = key_info(key->config());
  slot->reads_with_report_id = key->config().reads_with_report_id;
  slot->key = std::move(key);
  SoftKey& plugged = *slot->key;
  shared_->slots.push_back(std::move(slot));
  return plugged;
}

SoftKey* SoftHidBackend::key(const std::string& path) {
  std::lock_guard lock(shared_->mutex);
  Slot* slot = shared_->find(path);
  return slot ? slot->key.get() : nullptr;
}

void SoftHidBackend::fail_enumeration(std::string text, int times) {
  std::lock_guard lock(shared_->mutex);
  shared_->enumeration_failure = std::move(text);
  shared_->failing_enumerations = times;
}

void SoftHidBackend::restore_enumeration() {
  std::lock_guard lock(shared_->mutex);
  shared_->failing_enumerations = 0;
}

void SoftHidBackend::fail_next_opens(const std::string& path, int count, std::string text) {
  std::lock_guard lock(shared_->mutex);
  // A count of 0 or less changes nothing, so failures ordered earlier for the path remain.
  if (count > 0) shared_->failing_opens[path] = {count, std::move(text)};
}

void SoftHidBackend::unplug_after_reports(const std::string& path, int reports) {
  std::lock_guard lock(shared_->mutex);
  if (Slot* slot = shared_->find(path)) slot->unplug_after_reports = reports;
}

int SoftHidBackend::open_handles(const std::string& path) const {
  std::lock_guard lock(shared_->mutex);
  Slot* slot = shared_->find(path);
  return slot ? static_cast<int>(slot->handles.size()) : 0;
}

}  // namespace softkey
