#include "health/live_test.hpp"

#include "ctap2/get_assertion.hpp"
#include "fido/challenge.hpp"
#include "fido/make_credential.hpp"
#include "fido/relying_parties.hpp"
#include "health/health_failures.hpp"
#include "health/held_key.hpp"
#include "webauthn/credential_public_key.hpp"
#include "webauthn/signature_check.hpp"

namespace qvd::health {
namespace {

constexpr fido::RelyingParty kHealthCheckRelyingParty{ZO_HEALTH_CHECK_RP_ID, "Zevrin Health Check"};
constexpr std::string_view kUserName = "health-check";
constexpr std::string_view kUserDisplayName = "Zevrin Ostrel";
constexpr std::string_view kEmptyAssertion = "empty assertion";

LiveOutcome outcome(std::string code, std::optional<std::string> detail = std::nullopt) {
  return LiveOutcome{std::move(code), std::move(detail)};
}

ctap2::UserVerificationMode verification_of(const OptionalPin& pin) {
  if (pin) return ctap2::PinVerification{*pin};
  return ctap2::TouchOnly{};
}

// The first touch: the credential, or how the registration ended.
using Registration = std::variant<ctap2::MakeCredentialReply, LiveOutcome>;

// The touch prompt shows only once the random values are drawn: a failing random source ends
// the check without asking for a touch.
Result<Registration> register_credential(DeviceService& service, const std::string& key, const OptionalPin& pin,
                                         const EventSink& sink, ProgressStep progress) {
  auto client_data = fido::two_fresh_uuids();
  if (!client_data) return client_data.failure();
  auto user_id = fido::fresh_uuid();
  if (!user_id) return user_id.failure();
  const ctap2::MakeCredentialParams params{.user_verification = verification_of(pin),
                                           .rp_id = std::string(kHealthCheckRelyingParty.id),
                                           .rp_name = std::string(kHealthCheckRelyingParty.name),
                                           .client_data = {client_data->begin(), client_data->end()},
                                           .user_id = {user_id->begin(), user_id->end()},
                                           .user_name = std::string(kUserName),
                                           .user_display_name = std::string(kUserDisplayName)};
  progress(sink, "waitingForRegisterTouch");
  auto reply = fido::make_credential(service, params, key);
  if (reply) return Registration(std::move(*reply));
  // The selection moved between the check before this step and its opening of the key.
  if (auto same = require_key(service, key); !same) return same.failure();
  const std::string& text = reply.error();
  if (classify_pin_error(text)) return reply.failure();
  if (says_pin_required(text)) return Registration(outcome("livePinRequired"));
  if (says_touch_timed_out(text)) return Registration(outcome("liveTouchTimeout"));
  return Registration(outcome("liveRegistrationFailed", text));
}

// Whether the first assertion's signature, over its authenticator data and the client data's
// hash, verifies with the credential's key; none when the key is of no type that is checked.
std::optional<bool> signature_verifies(const ctap2::MakeCredentialReply& made, const ctap2::Assertion& assertion,
                                       std::span<const std::uint8_t, 32> client_data) {
  const webauthn::CredentialPublicKey public_key = webauthn::read_credential_public_key(made.credential().public_key);
  if (public_key.raw.empty()) return std::nullopt;
  const auto message = ctap2::append_sha256(assertion.auth_data.bytes, client_data);
  if (!message) return std::nullopt;
  return webauthn::verify_signature(public_key.alg, public_key.raw, *message, assertion.signature);
}

// The assertion of the second touch. The outer failure (the key cannot be opened again) ends the
// whole check; the inner one is the key's answer, which the live test reports.
Result<Result<std::vector<ctap2::Assertion>>> assert_with(DeviceService& service, const std::string& key,
                                                          const OptionalPin& pin,
                                                          const ctap2::AssertionRequest& request,
                                                          const EventSink& sink, ProgressStep progress) {
  auto session = fido::open_fido_session(service, ctap2::ClientSettings{}, key);
  if (!session) return session.failure();
  progress(sink, "waitingForAuthTouch");
  return ctap2::get_assertion(session->device, request, pin ? std::optional(pin->view()) : std::nullopt);
}

// The second touch and the check of what it signed.
Result<LiveOutcome> authenticate(DeviceService& service, const std::string& key, const OptionalPin& pin,
                                 const ctap2::MakeCredentialReply& made, const EventSink& sink,
                                 ProgressStep progress) {
  auto client_data = fido::two_fresh_uuids();
  if (!client_data) return client_data.failure();
  const auto client_data_hash = ctap2::sha256(*client_data);
  if (!client_data_hash) return client_data_hash.failure();
  const ctap2::AssertionRequest request{.rp_id = std::string(kHealthCheckRelyingParty.id),
                                        .client_data_hash = *client_data_hash,
                                        .allow_list = {made.credential().credential_id}};
  auto answered = assert_with(service, key, pin, request, sink, progress);
  if (!answered) return answered.failure();
  auto& assertions = *answered;
  if (!assertions) {
    const std::string& text = assertions.error();
    if (classify_pin_error(text)) return assertions.failure();
    if (says_touch_timed_out(text)) return outcome("liveTouchTimeout");
    return outcome("liveAssertionFailed", text);
  }
  progress(sink, "verifying");
  if (assertions->empty()) return outcome("liveAssertionFailed", std::string(kEmptyAssertion));
  const ctap2::Assertion& first = assertions->front();
  if (signature_verifies(made, first, *client_data) != true) return outcome("liveSignatureInvalid");
  if ((first.auth_data.flags & ctap2::kFlagUserPresent) == 0) return outcome("livePresenceMissing");
  return outcome("liveOk");
}

}  // namespace

Result<LiveOutcome> run_live_test(DeviceService& service, const std::string& key, const OptionalPin& pin,
                                  const EventSink& sink, ProgressStep progress) {
  auto registered = register_credential(service, key, pin, sink, progress);
  if (!registered) return registered.failure();
  if (auto* ended = std::get_if<LiveOutcome>(&*registered)) return std::move(*ended);
  return authenticate(service, key, pin, std::get<ctap2::MakeCredentialReply>(*registered), sink, progress);
}

}  // namespace qvd::health
