#include "fido/playground_authenticate.hpp"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "ctap2/get_assertion.hpp"
#include "fido/hex_text.hpp"
#include "fido/playground_choices.hpp"
#include "fido/playground_failures.hpp"
#include "fido/playground_key.hpp"
#include "fido/relying_parties.hpp"
#include "fido/sessions.hpp"
#include "webauthn/signature_check.hpp"

namespace qvd::fido {
namespace {

// Null without a known credential of that id, with a public key that is not hexadecimal, or
// with an algorithm other than -7 and -8.
std::optional<bool> check_signature(const std::vector<PlaygroundKnownCredential>& known, std::string_view credential_id,
                                    std::span<const std::uint8_t> signed_data, std::span<const std::uint8_t> signature) {
  const auto found = std::ranges::find_if(
      known, [&](const PlaygroundKnownCredential& entry) { return same_hex(entry.credential_id, credential_id); });
  if (found == known.end()) return std::nullopt;
  auto key = from_hex(found->public_key);
  if (!key) return std::nullopt;
  if (found->public_key_alg != webauthn::kCoseEs256 && found->public_key_alg != webauthn::kCoseEdDsa) return std::nullopt;
  return webauthn::verify_signature(static_cast<std::int32_t>(found->public_key_alg), *key, signed_data, signature);
}

PlaygroundAssertion assertion_result(const ctap2::Assertion& assertion, const ByteString& credential_id,
                                     const PlaygroundAuthenticateRequest& request, const Challenge& challenge) {
  const auto expected_rp_id_hash = ctap2::sha256(std::span(
      reinterpret_cast<const std::uint8_t*>(kPlaygroundRelyingParty.id.data()), kPlaygroundRelyingParty.id.size()));
  const auto signed_data = ctap2::append_sha256(assertion.auth_data.bytes, challenge);
  PlaygroundAssertion result{
      .credential_id = to_hex(credential_id),
      .user_verification_satisfied = read_requirement(request.user_verification) != Requirement::Required ||
                                     (assertion.auth_data.flags & ctap2::kFlagUserVerified) != 0,
      .flags = playground_flags(assertion.auth_data.flags),
      .sign_count = assertion.auth_data.sign_count,
      .signature = to_hex(assertion.signature),
      .rp_id_hash_matches = expected_rp_id_hash && assertion.auth_data.rp_id_hash == *expected_rp_id_hash,
      .auth_data = to_hex(assertion.auth_data.bytes),
      .extensions = extension_names(assertion.auth_data, {"hmac-secret", "largeBlobKey", "credBlob"}),
  };
  if (signed_data) {
    result.signature_verified = check_signature(request.known_credentials, result.credential_id, *signed_data,
                                                assertion.signature);
  }
  if (assertion.user) {
    result.user_id = to_hex(assertion.user->id);
    result.user_name = assertion.user->name;
    result.user_display_name = assertion.user->display_name;
  }
  return result;
}

struct Assertions {
  std::vector<ctap2::Assertion> assertions;
  std::uint64_t elapsed_ms = 0;
};

// The getAssertion on the key found by the options probe's session, which closes before this
// returns.
Result<Assertions> get_playground_assertions(DeviceService& service, const PlaygroundAuthenticateRequest& request,
                                             ctap2::AssertionRequest& assertion_request) {
  const std::optional<SecretText> pin = usable_pin(request.pin);
  auto session = open_fido_session(service, ctap2::ClientSettings{});
  if (!session) return session.failure();
  auto mode = choose_playground_uv_mode(pin.has_value(), read_requirement(request.user_verification),
                                        probe_uv_options(*session));
  if (!mode) return mode.failure();
  assertion_request.user_verification = *mode == PlaygroundUvMode::BuiltIn;
  const auto started = service.clock().now();
  auto assertions = ctap2::get_assertion(session->device, assertion_request,
                                         *mode == PlaygroundUvMode::Pin ? std::optional(pin->view()) : std::nullopt);
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(service.clock().now() - started);
  if (!assertions) return playground_authentication_failure(assertions.failure(), !assertion_request.allow_list.empty());
  return Assertions{std::move(*assertions), static_cast<std::uint64_t>(std::max<std::int64_t>(elapsed.count(), 0))};
}

}  // namespace

Result<PlaygroundAuthenticateResult> handle_playground_authenticate(DeviceService& service,
                                                                    const PlaygroundAuthenticateRequest& request) {
  std::vector<std::string> allowed_ids;
  for (const PlaygroundAllowCredential& allowed : request.allow_credentials) allowed_ids.push_back(allowed.credential_id);
  auto allow_list = decode_credential_ids(allowed_ids);
  if (!allow_list) return allow_list.failure();
  auto challenge = two_fresh_uuids();
  if (!challenge) return challenge.failure();
  const auto client_data_hash = ctap2::sha256(*challenge);
  if (!client_data_hash) return client_data_hash.failure();

  ctap2::AssertionRequest assertion_request{.rp_id = std::string(kPlaygroundRelyingParty.id),
                                            .client_data_hash = *client_data_hash,
                                            .allow_list = std::move(*allow_list)};
  auto got = get_playground_assertions(service, request, assertion_request);
  if (!got) return got.failure();

  PlaygroundAuthenticateResult result{.rp_id = std::string(kPlaygroundRelyingParty.id),
                                      .challenge = to_hex(*challenge),
                                      .discoverable = assertion_request.allow_list.empty(),
                                      .user_verification = request.user_verification,
                                      .elapsed_ms = got->elapsed_ms};
  for (const ctap2::Assertion& assertion : got->assertions) {
    // Keys may leave the credential out when the allow list held one id: that id is the one used.
    const ByteString credential_id = assertion.credential_id  ? *assertion.credential_id
                                     : assertion_request.allow_list.size() == 1 ? assertion_request.allow_list.front()
                                                                                : ByteString{};
    result.assertions.push_back(assertion_result(assertion, credential_id, request, *challenge));
  }
  return result;
}

Result<bool> handle_playground_pin_requirement(DeviceService& service, const PlaygroundPinCheckRequest& request) {
  auto key = probe_playground_key(service);
  if (!key) return key.failure();
  return playground_pin_needed(request, key->options);
}

}  // namespace qvd::fido
