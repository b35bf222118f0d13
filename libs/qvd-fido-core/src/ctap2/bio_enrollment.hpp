#pragma once
// Bio enrollment: the fingerprint sensor, the enrolled templates, and enrolling a new one,
// under the standard command (0x09) or the prototype command (0x40) that keys before CTAP 2.1
// know, as the device's settings say when the exchange starts.

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ctap2/client.hpp"
#include "ctap2/client_pin.hpp"
#include "qvd/cbor/value.hpp"
#include "qvd/result.hpp"

namespace qvd::ctap2 {

inline constexpr std::uint8_t kCmdBioEnrollment = 0x09;
inline constexpr std::uint8_t kCmdBioEnrollmentPreview = 0x40;

// What getFingerprintSensorInfo reports; a member the key leaves out is absent.
struct FingerprintSensorInfo {
  std::optional<std::uint64_t> fingerprint_kind;            // 1 touch, 2 swipe
  std::optional<std::uint64_t> max_capture_samples;         // maxCaptureSamplesRequiredForEnroll
  std::optional<std::uint64_t> max_template_friendly_name;  // in bytes; 0: the key keeps no names
};

// A name a key stores is read with U+FFFD in place of ill-formed UTF-8; an empty one counts as
// none.
struct EnrolledTemplate {
  std::vector<std::uint8_t> id;
  std::optional<std::string> friendly_name;
};

// One capture's outcome: lastEnrollSampleStatus (0: a good sample) and remainingSamples.
struct EnrollSample {
  std::uint8_t last_status = 0;
  std::uint64_t remaining_samples = 0;
};

struct EnrollStart {
  std::vector<std::uint8_t> template_id;
  EnrollSample sample;
};

// getModality, then getFingerprintSensorInfo; neither needs a token. A modality other than
// fingerprint fails.
Result<FingerprintSensorInfo> read_fingerprint_sensor_info(Device& device);

// cancelCurrentEnrollment, which needs no token: the key drops the template being enrolled.
Result<void> cancel_current_enrollment(Device& device);

class BioEnrollment {
 public:
  // Obtains the token that goes with the command the settings choose now: getPinToken's for the
  // prototype command, else one with the bio-enrollment permission. Every request of this
  // object goes under that command.
  static Result<BioEnrollment> with_pin(Device& device, std::string_view pin);

  // The templates in the key's order.
  Result<std::vector<EnrolledTemplate>> enumerate();
  Result<void> set_friendly_name(std::span<const std::uint8_t> template_id, std::string_view name);
  Result<void> remove(std::span<const std::uint8_t> template_id);
  // enrollBegin: the key waits up to `timeout` for the first sample.
  Result<EnrollStart> begin(std::chrono::milliseconds timeout);
  Result<EnrollSample> capture_next(std::span<const std::uint8_t> template_id, std::chrono::milliseconds timeout);

 private:
  BioEnrollment(Device& device, std::uint8_t command, PinUvAuthToken token)
      : device_(device), command_(command), token_(std::move(token)) {}

  // A subcommand authenticated with the token; the reply map (empty when the key sent none).
  Result<cbor::Value> authenticated(std::uint8_t sub_command, const std::optional<cbor::Value>& params);

  Device& device_;
  std::uint8_t command_;
  PinUvAuthToken token_;
};

}  // namespace qvd::ctap2
