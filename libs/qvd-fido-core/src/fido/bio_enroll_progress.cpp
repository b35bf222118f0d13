#include "fido/bio_enroll_progress.hpp"

#include <array>

#include "qvd/log.hpp"

namespace qvd::fido {
namespace {

constexpr std::array<std::string_view, 15> kSampleStatusTexts = {
    "Good fingerprint capture. 0x00: CTAP2_ENROLL_FEEDBACK_FP_GOOD",
    "Fingerprint was too high.",
    "Fingerprint was too low.",
    "Fingerprint was too left.",
    "Fingerprint was too right.",
    "Fingerprint was too fast.",
    "Fingerprint was too slow.",
    "Fingerprint was of poor quality.",
    "Fingerprint was too skewed.",
    "Fingerprint was too short.",
    "Merge failure of the capture.",
    "Fingerprint already exists.",
    "(this error number is available)",
    "User did not touch/swipe the authenticator.",
    "User did not lift the finger off the sensor.",
};

std::string_view phase_name(EnrollPhase phase) {
  switch (phase) {
    case EnrollPhase::WaitingTouch:
      return "waiting_touch";
    case EnrollPhase::LiftFinger:
      return "lift_finger";
    case EnrollPhase::Completed:
      return "completed";
  }
  return "waiting_touch";
}

}  // namespace

Json to_json(const BioEnrollProgressEvent& event) {
  Json out = Json::object();
  out["phase"] = phase_name(event.phase);
  out["remainingSamples"] = event.remaining_samples;
  out["totalSamples"] = event.total_samples;
  out["message"] = event.message;
  out["sampleStatus"] = event.sample_status;
  out["templateId"] = or_null(event.template_id);
  return out;
}

void emit_bio_enroll_progress(const EventSink& sink, const BioEnrollProgressEvent& event) {
  Json payload = to_json(event);
  try {
    // The sink writes the payload as text; a message that cannot be written stops here.
    (void)payload.dump();
  } catch (const Json::exception& error) {
    log(LogLevel::Warn, kEventsLogTarget,
        "[EventSink] Failed to serialize event " + std::string(kBioEnrollProgressEvent) + ": " + error.what());
    return;
  }
  if (sink.emit) sink.emit(sink.context, kBioEnrollProgressEvent, std::move(payload));
}

std::string sample_status_text(std::uint8_t status) {
  if (status < kSampleStatusTexts.size()) return std::string(kSampleStatusTexts[status]);
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string text = "0x";
  if (status >= 0x10) text += kDigits[status >> 4];
  text += kDigits[status & 0x0F];
  return text;
}

}  // namespace qvd::fido
