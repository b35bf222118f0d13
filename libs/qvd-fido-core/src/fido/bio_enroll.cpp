#include "fido/bio_enroll.hpp"

#include <chrono>
#include <vector>

#include "ctap2/bio_enrollment.hpp"
#include "fido/bio_enroll_progress.hpp"
#include "fido/failure_rules.hpp"
#include "fido/fingerprint_session.hpp"
#include "fido/fingerprint_texts.hpp"
#include "fido/hex_text.hpp"
#include "qvd/text.hpp"

namespace qvd::fido {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kCaptureTimeout{10000};
constexpr milliseconds kPauseAfterGoodSample{900};
constexpr milliseconds kPauseAfterRejectedSample{800};
constexpr int kMaxCaptures = 40;
constexpr std::uint32_t kSamplesWhenUnknown = 4;

// One enrolment on an open key, from enrollBegin to the template id.
class EnrollmentRun {
 public:
  EnrollmentRun(const RequestContext& context, ctap2::Device& device, const SecretText& pin)
      : context_(context), device_(device), pin_(pin) {}

  Result<std::vector<std::uint8_t>> enroll() {
    total_ = total_samples();
    emit(EnrollPhase::WaitingTouch, total_, std::string(kPlaceFinger), kSampleGood);
    auto start = begin();
    if (!start) return start.failure();
    template_id_ = start->template_id;
    if (start->sample.remaining_samples == 0) return completed();
    remaining_ = count_of_32_bits(start->sample.remaining_samples);
    emit(EnrollPhase::LiftFinger, remaining_, std::string(kLiftAndTouchAgain), start->sample.last_status);
    return capture_until_done(start->sample.last_status);
  }

 private:
  // The samples one enrolment takes as the sensor says; 4 when it cannot say.
  std::uint32_t total_samples() {
    auto info = ctap2::read_fingerprint_sensor_info(device_);
    if (!info || info->max_capture_samples.value_or(0) == 0) return kSamplesWhenUnknown;
    return count_of_32_bits(*info->max_capture_samples);
  }

  // enrollBegin, once more under the other command when the first fails for another reason than
  // the PIN; the first failure is the answer.
  Result<ctap2::EnrollStart> begin() {
    auto first = begin_under_current_command();
    if (first) return first;
    if (cancelled()) return fail(std::string(kBioEnrollCancelled));
    if (!is_pin_refusal(first.failure())) {
      switch_bio_command(device_);
      if (auto second = begin_under_current_command()) return second;
    }
    return with_lead_in(kBioEnrollStartFailedLeadIn, first.failure());
  }

  Result<ctap2::EnrollStart> begin_under_current_command() {
    auto bio = ctap2::BioEnrollment::with_pin(device_, pin_.view());
    if (!bio) return bio.failure();
    auto start = bio->begin(kCaptureTimeout);
    if (!start) return start.failure();
    bio_.emplace(std::move(*bio));
    return start;
  }

  Result<std::vector<std::uint8_t>> capture_until_done(std::uint8_t last_status) {
    for (int capture = 0; capture < kMaxCaptures; ++capture) {
      if (cancelled()) return cancel();
      if (last_status == kSampleGood) {
        context_.clock.sleep_for(kPauseAfterGoodSample);
        if (cancelled()) return cancel();
      }
      emit(EnrollPhase::WaitingTouch, remaining_, std::string(kTouchSensor), kSampleGood);
      auto sample = bio_->capture_next(template_id_, kCaptureTimeout);
      if (!sample) {
        // A cancel that came during the capture is the answer, however the capture ended.
        if (cancelled()) return cancel();
        if (sample.failure().kind != FailureKind::KeyStatus)
          return with_lead_in(kBioEnrollKeyLostLeadIn, sample.failure());
        emit(EnrollPhase::WaitingTouch, remaining_, fill_lead_in(kReadErrorLeadIn, sample.error()),
             kSampleCaptureFailed);
        context_.clock.sleep_for(kPauseAfterRejectedSample);
        continue;
      }
      if (sample->remaining_samples == 0) return completed();
      remaining_ = count_of_32_bits(sample->remaining_samples);
      last_status = sample->last_status;
      report_sample(last_status);
    }
    (void)ctap2::cancel_current_enrollment(device_);
    return fail(std::string(kBioEnrollNotCompleted));
  }

  // A sample that leaves samples to take: good (lift, then the pause at the next pass), the finger
  // not lifted, or rejected for another reason.
  void report_sample(std::uint8_t status) {
    if (status == kSampleGood) {
      emit(EnrollPhase::LiftFinger, remaining_, std::string(kLiftAndTouchAgain), status);
      return;
    }
    if (status == kSampleNotLifted) {
      emit(EnrollPhase::LiftFinger, remaining_, std::string(kFingerNotLifted), status);
    } else {
      emit(EnrollPhase::WaitingTouch, remaining_, sample_status_text(status), status);
    }
    context_.clock.sleep_for(kPauseAfterRejectedSample);
  }

  Result<std::vector<std::uint8_t>> completed() {
    emit_bio_enroll_progress(context_.events, {.phase = EnrollPhase::Completed,
                                               .remaining_samples = 0,
                                               .total_samples = total_,
                                               .message = std::string(kEnrollCompleted),
                                               .sample_status = kSampleGood,
                                               .template_id = to_hex(template_id_)});
    return template_id_;
  }

  // The key drops the template; whether it could is of no consequence.
  Failure cancel() {
    (void)ctap2::cancel_current_enrollment(device_);
    return fail(std::string(kBioEnrollCancelled));
  }

  bool cancelled() const { return context_.cancel.stop_requested(); }

  void emit(EnrollPhase phase, std::uint32_t remaining, std::string message, std::uint8_t status) {
    emit_bio_enroll_progress(context_.events, {.phase = phase,
                                               .remaining_samples = remaining,
                                               .total_samples = total_,
                                               .message = std::move(message),
                                               .sample_status = status,
                                               .template_id = std::nullopt});
  }

  const RequestContext& context_;
  ctap2::Device& device_;
  const SecretText& pin_;
  std::uint32_t total_ = kSamplesWhenUnknown;
  std::uint32_t remaining_ = 0;
  std::vector<std::uint8_t> template_id_;
  std::optional<ctap2::BioEnrollment> bio_;  // the begin's token and command serve every capture
};

std::string name_for(const std::optional<std::string>& friendly_name) {
  const std::string_view trimmed = friendly_name ? trim_white_space(*friendly_name) : std::string_view();
  return std::string(trimmed.empty() ? kDefaultFingerprintName : trimmed);
}

}  // namespace

Result<FingerprintEntryDto> start_bio_enroll(const RequestContext& context, const SecretText& pin,
                                             const std::optional<std::string>& friendly_name) {
  auto session = open_for_fingerprints(context.service, pin);
  if (!session) return session.failure();
  auto template_id = EnrollmentRun(context, session->device, pin).enroll();
  if (!template_id) return template_id.failure();
  const std::string name = name_for(friendly_name);
  auto bio = ctap2::BioEnrollment::with_pin(session->device, pin.view());
  if (bio) (void)bio->set_friendly_name(*template_id, name);
  return FingerprintEntryDto{.template_id = to_hex(*template_id), .friendly_name = name};
}

}  // namespace qvd::fido
