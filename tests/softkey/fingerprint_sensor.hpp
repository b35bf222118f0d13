#pragma once
// The key's fingerprint sensor: the templates it stores and what each capture finds. Tests
// script the captures (enrollBegin takes the first, each enrollCaptureNextSample the next) on
// the key's clock: a finger read after a while with the sensor's verdict on it, or nobody
// touching the sensor, so that the capture times out. Once the script is used up every capture
// finds the unscripted sample, a good one at once unless a test says otherwise (a sensor that
// never completes rejects every finger).

#include <chrono>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace softkey {

// lastEnrollSampleStatus values the tests name.
inline constexpr std::uint8_t kSampleGood = 0x00;
inline constexpr std::uint8_t kSamplePoorQuality = 0x07;
inline constexpr std::uint8_t kSampleNotLifted = 0x0E;

struct FingerSample {
  bool touched = true;  // false: nobody touches the sensor before the capture's time-out
  std::uint8_t status = kSampleGood;
  std::chrono::milliseconds after{0};  // how long after the request the finger is read
  // Reported as remainingSamples instead of the key's own count, which then continues from it.
  std::optional<std::uint64_t> remaining;

  static FingerSample good(std::chrono::milliseconds after = std::chrono::milliseconds(0)) {
    return {.touched = true, .status = kSampleGood, .after = after, .remaining = std::nullopt};
  }
  static FingerSample rejected(std::uint8_t status, std::chrono::milliseconds after = std::chrono::milliseconds(0)) {
    return {.touched = true, .status = status, .after = after, .remaining = std::nullopt};
  }
  static FingerSample no_touch() {
    return {.touched = false, .status = kSampleGood, .after = {}, .remaining = std::nullopt};
  }
};

// One enrolled fingerprint as the key stores it.
struct FingerprintTemplate {
  std::vector<std::uint8_t> id;
  std::optional<std::string> name;  // none until a name is set
  bool operator==(const FingerprintTemplate&) const = default;
};

class FingerprintSensor {
 public:
  // Appends to the script.
  void script(const std::vector<FingerSample>& samples) {
    script_.insert(script_.end(), samples.begin(), samples.end());
  }
  void set_unscripted(FingerSample sample) { unscripted_ = sample; }

  // What the next capture finds.
  FingerSample next() {
    if (script_.empty()) return unscripted_;
    const FingerSample sample = script_.front();
    script_.pop_front();
    return sample;
  }

 private:
  std::deque<FingerSample> script_;
  FingerSample unscripted_ = FingerSample::good();
};

}  // namespace softkey
