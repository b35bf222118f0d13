#include "fido/anchor_registration.hpp"

#include <string>

#include "ctap2/make_credential.hpp"
#include "ctap2/status.hpp"
#include "fido/challenge.hpp"
#include "fido/coded_texts.hpp"
#include "fido/identification_failures.hpp"
#include "fido/make_credential.hpp"
#include "fido/relying_parties.hpp"
#include "fido/u2f_anchor_session.hpp"
#include "u2f/registration.hpp"

namespace qvd::fido {
namespace {

// A PIN counts as given when it is there and not empty; it is not trimmed.
std::optional<ctap2::UserVerificationMode> user_verification(const RegisterKeyAnchor& request) {
  if (request.pin && !request.pin->empty()) return ctap2::PinVerification{*request.pin};
  if (request.use_built_in_uv) return ctap2::BuiltInUv{};
  if (request.allow_touch_only) return ctap2::TouchOnly{};
  return std::nullopt;
}

// A key that wants user verification says so with 0x35 or 0x36; in touch-only mode both mean
// that the key does not register without it.
Failure registration_failure(std::uint8_t status, const ctap2::UserVerificationMode& mode) {
  const bool wants_verification = status == ctap2::kErrPinRequired || status == ctap2::kErrPinNotSet;
  if (wants_verification && std::holds_alternative<ctap2::TouchOnly>(mode)) {
    return key_status_failure(status, std::string(kTouchOnlyNotAllowed));
  }
  if (status == ctap2::kErrPinRequired) return key_status_failure(status, std::string(kPinRequiredForRegistration));
  return anchor_registration_failure(status);
}

}  // namespace

Result<ByteString> register_key_anchor(DeviceService& service, const RegisterKeyAnchor& request) {
  auto mode = user_verification(request);
  if (!mode) return fail(std::string(kPinRequiredForRegistration));
  auto challenge = fresh_challenge();
  if (!challenge) return challenge.failure();
  const ctap2::MakeCredentialParams params{
      .user_verification = *mode,
      .rp_id = std::string(kLedgerAnchorRelyingParty.id),
      .rp_name = std::string(kLedgerAnchorRelyingParty.name),
      .client_data = ByteString(challenge->begin(), challenge->end()),
      .excluded_credential_ids = request.known_credential_ids,
  };
  auto reply = make_credential(service, params);
  if (reply) return reply->credential().credential_id;
  const Failure failure = reply.failure();
  if (failure.status) return registration_failure(*failure.status, *mode);
  return failure;
}

Result<ByteString> register_key_anchor_u2f(DeviceService& service, const RegisterKeyAnchorU2f& request) {
  auto session = open_u2f_anchor_session(service);
  if (!session) return session.failure();
  auto known = first_recognised_key_handle(*session, request.known_key_handles);
  if (!known) return known.failure();
  if (*known) return fail(std::string(kAlreadyRegistered));
  return u2f::u2f_register(session->raw.connection, session->application);
}

}  // namespace qvd::fido
