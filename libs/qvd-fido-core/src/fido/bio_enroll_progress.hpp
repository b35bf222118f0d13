#pragma once
// The enrolment's progress as the window hears of it: the event bio-enroll-progress, sent
// through the request's event sink at every step, and the texts its messages take from the
// sensor's verdict on a sample.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "qvd/json.hpp"
#include "qvd/service.hpp"

namespace qvd::fido {

inline constexpr std::string_view kBioEnrollProgressEvent = "bio-enroll-progress";
// Where a progress event that cannot be written is logged.
inline constexpr std::string_view kEventsLogTarget = "qvd_fido_core::device::events";

// lastEnrollSampleStatus values the enrolment acts on, and the status its events give a capture
// that failed.
inline constexpr std::uint8_t kSampleGood = 0x00;
inline constexpr std::uint8_t kSampleNotLifted = 0x0E;
inline constexpr std::uint8_t kSampleCaptureFailed = 0xFF;

enum class EnrollPhase { WaitingTouch, LiftFinger, Completed };

struct BioEnrollProgressEvent {
  EnrollPhase phase = EnrollPhase::WaitingTouch;
  std::uint32_t remaining_samples = 0;
  std::uint32_t total_samples = 0;
  std::string message;
  std::uint8_t sample_status = kSampleGood;
  std::optional<std::string> template_id;  // lower-case hexadecimal, in the completed event only
};

// Members phase, remainingSamples, totalSamples, message, sampleStatus, templateId, in this order.
Json to_json(const BioEnrollProgressEvent& event);

// Hands the event to the sink. An event that cannot be written as JSON is logged at warning
// level as "[EventSink] Failed to serialize event bio-enroll-progress: {reason}" and not sent.
void emit_bio_enroll_progress(const EventSink& sink, const BioEnrollProgressEvent& event);

// The sensor's verdict in English: "Fingerprint was too high." for 0x01 and so on, and for a
// status it does not know "0x" and the status in upper-case hexadecimal without leading zeros.
std::string sample_status_text(std::uint8_t status);

}  // namespace qvd::fido
