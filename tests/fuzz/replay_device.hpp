#pragma once
// A HID device for fuzzers: it plays back reads described by the fuzzer's input, on a clock
// that only moves when a read waits, so budgets of many seconds cost nothing.
//
// Input, one step per read:
//   0b00xxxxxx n  deliver the next n % 66 input bytes (zero-padded when the input runs out)
//   0b01xxxxxx n  the same, with the nonce of the last report written copied into the place
//                 where an INIT reply carries it, so that channel allocation can succeed
//   0b10dddddd    the next report arrives only after d * 40 ms; reads wait for it or time out
//   0b11xxxxxx    the read fails
// Once the input is used up the key is silent for good: a read finds nothing, and the clock
// moves on past every budget the program sets, so a reader that would poll out a 35-second
// budget in 100 ms reads learns it timed out on its next look at the clock.

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "qvd/clock.hpp"
#include "qvd/hid.hpp"

namespace fuzz {

class ReplayClock : public qvd::Clock {
 public:
  time_point now() override { return now_; }
  void sleep_for(std::chrono::milliseconds pause) override { now_ += pause; }

 private:
  time_point now_{std::chrono::hours(1)};
};

class ReplayDevice : public qvd::HidDevice {
 public:
  // Longer than any budget or window the program waits for a key.
  static constexpr std::chrono::hours kSilence{1};

  ReplayDevice(std::span<const std::uint8_t> input, ReplayClock& clock) : input_(input), clock_(clock) {}

  int write(std::span<const std::uint8_t> report) override {
    if (report.size() != qvd::kHidOutputReportSize || report[0] != 0) std::abort();
    std::copy(report.begin(), report.end(), last_written_.begin());
    return writes_++ == failing_write_ ? -1 : static_cast<int>(report.size());
  }

  int read(std::span<std::uint8_t> buffer, int timeout_ms) override {
    if (buffer.size() < qvd::kHidOutputReportSize || timeout_ms <= 0) std::abort();
    const std::chrono::milliseconds timeout(timeout_ms);
    for (;;) {
      if (pending_delay_ > timeout) {
        pending_delay_ -= timeout;
        clock_.sleep_for(timeout);
        return 0;
      }
      clock_.sleep_for(pending_delay_);
      pending_delay_ = {};
      if (input_.empty()) {
        clock_.sleep_for(kSilence);
        return 0;
      }
      const std::uint8_t step = take_byte();
      switch (step >> 6) {
        case 0:
          return deliver(buffer, false);
        case 1:
          return deliver(buffer, true);
        case 2:
          pending_delay_ = std::chrono::milliseconds((step & 0x3F) * 40);
          continue;
        default:
          return -1;
      }
    }
  }

  std::string last_error() const override { return "replayed failure"; }

  // The write with this index (counted from 0) fails; by default none does.
  void fail_write(int index) { failing_write_ = index; }
  int writes() const { return writes_; }

 private:
  std::uint8_t take_byte() {
    if (input_.empty()) return 0;
    const std::uint8_t byte = input_.front();
    input_ = input_.subspan(1);
    return byte;
  }

  int deliver(std::span<std::uint8_t> buffer, bool echo_nonce) {
    const std::size_t count = take_byte() % (qvd::kHidOutputReportSize + 1);
    const std::size_t available = std::min(count, input_.size());
    std::copy_n(input_.begin(), available, buffer.begin());
    std::fill(buffer.begin() + available, buffer.begin() + count, 0);
    input_ = input_.subspan(available);
    if (echo_nonce) {
      // Nonce: bytes 8-15 of the written report; an INIT reply's data starts 7 bytes into the
      // packet, one more when the read carries the report id.
      const std::size_t data = count == qvd::kHidOutputReportSize ? 8 : 7;
      std::copy_n(last_written_.begin() + 8, 8, buffer.begin() + data);
    }
    return static_cast<int>(count);
  }

  std::span<const std::uint8_t> input_;
  ReplayClock& clock_;
  std::chrono::milliseconds pending_delay_{};
  std::array<std::uint8_t, qvd::kHidOutputReportSize> last_written_{};
  int writes_ = 0;
  int failing_write_ = -1;
};

// One FIDO key whose device replays the input; opened once.
class ReplayBackend : public qvd::HidBackend {
 public:
  explicit ReplayBackend(std::unique_ptr<ReplayDevice> device) : device_(std::move(device)) {}

  qvd::Result<std::vector<qvd::HidDeviceInfo>> enumerate() override {
    return std::vector<qvd::HidDeviceInfo>{{.path = "/dev/hidraw0", .usage_page = qvd::kFidoUsagePage}};
  }
  qvd::Result<std::unique_ptr<qvd::HidDevice>> open(const std::string&) override {
    if (!device_) return qvd::fail("opened twice");
    return std::unique_ptr<qvd::HidDevice>(std::move(device_));
  }

 private:
  std::unique_ptr<ReplayDevice> device_;
};

}  // namespace fuzz
