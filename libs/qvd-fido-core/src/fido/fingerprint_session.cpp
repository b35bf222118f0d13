/*
 * Opens the key for the fingerprint requests, flips the bio-enrollment command between attempts
 * and recognises the PIN refusals that rule out a second attempt.
 */
#include "fido/fingerprint_session.hpp"

#include "ctap2/status.hpp"
#include "fido/pin_failures.hpp"

namespace qvd::fido {

Result<FidoSession> open_for_fingerprints(DeviceService& service, const SecretText& pin, const ExpectedKey& expected) {
  auto session = open_fido_session(service, ctap2::ClientSettings{}, expected);
  if (!session) return session.failure();
  if (auto guard = check_forced_pin_change(pin.view(), session->force_pin_change_pending); !guard) {
    return guard.failure();
  }
  return session;
}

void switch_bio_command(ctap2::Device& device) {
  // A toggle, not a setter: a second call on the same device goes back to the first command.
  device.settings().bio_enrollment_preview = !device.settings().bio_enrollment_preview;
}

bool is_pin_refusal(const Failure& failure) {
  // A failure without a status byte is no refusal, so callers may retry it.
  if (failure.kind != FailureKind::KeyStatus || !failure.status) return false;
  const std::uint8_t status = *failure.status;
  return status == ctap2::kErrPinInvalid || status == ctap2::kErrPinBlocked || status == ctap2::kErrPinAuthBlocked;
}

}  // namespace qvd::fido
