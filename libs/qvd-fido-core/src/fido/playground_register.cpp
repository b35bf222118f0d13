/*
 * Registers a playground credential in a fixed order: check the inputs, draw the random values,
 * probe the key's options, choose verification and rk, then make the credential and describe the
 * reply. Each step returns its failure at once, so bad input never reaches the key. The challenge
 * is sent as the client data and used again to check the attestation, so both uses must see the
 * same bytes. The device id from the probe ties the second opening to the key whose options led to
 * the choices.
 */
#include "fido/playground_register.hpp"

#include <chrono>
#include <string>
#include <vector>

#include "ctap2/sha256.hpp"
#include "fido/hex_text.hpp"
#include "fido/make_credential.hpp"
#include "fido/playground_choices.hpp"
#include "fido/playground_failures.hpp"
#include "fido/playground_key.hpp"
#include "fido/relying_parties.hpp"
#include "qvd/text.hpp"
#include "webauthn/attestation_check.hpp"
#include "webauthn/credential_public_key.hpp"
#include "webauthn/signature_check.hpp"

namespace qvd::fido {
namespace {

constexpr std::string_view kUserNameMissing = "ユーザー名を入力してください。";
constexpr std::string_view kNoAlgorithm = "公開鍵アルゴリズムを 1 つ以上選択してください。";

// Keeps the order of the names, skips unknown ones and does not remove duplicates. For example,
// "eddsa", "other", "es256" gives EdDSA and then ES256. The list fails only when no name was
// known, which includes an empty list.
Result<std::vector<std::int32_t>> read_algorithms(const std::vector<std::string>& names) {
  std::vector<std::int32_t> algorithms;
  for (const std::string& name : names) {
    if (name == "es256") algorithms.push_back(webauthn::kCoseEs256);
    if (name == "eddsa") algorithms.push_back(webauthn::kCoseEdDsa);
  }
  if (algorithms.empty()) return fail(std::string(kNoAlgorithm));
  return algorithms;
}

// The Pin mode requires `pin` to hold a value, since it is dereferenced unchecked.
// choose_playground_uv_mode keeps this rule: it returns Pin only when it was told that a PIN was
// given.
ctap2::UserVerificationMode make_credential_mode(PlaygroundUvMode mode, const std::optional<SecretText>& pin) {
  switch (mode) {
    case PlaygroundUvMode::Pin:
      return ctap2::PinVerification{*pin};
    case PlaygroundUvMode::BuiltIn:
      return ctap2::BuiltInUv{};
    case PlaygroundUvMode::None:
      break;
  }
  return ctap2::TouchOnly{};
}

// The attestation members: checked only when "direct" was asked for, else reported as none
// (the statement's alg still shown).
void describe_attestation(PlaygroundRegisterResult& result, const ctap2::MakeCredentialReply& reply,
                          const webauthn::CredentialPublicKey& key, const Challenge& challenge) {
  const webauthn::AttestationStatement statement = webauthn::read_attestation_statement(reply.att_stmt);
  result.attestation_alg = statement.alg;
  if (result.attestation != "direct") {
    result.fmt = "none";
    result.attestation_type = "none";
    return;
  }
  // Data that cannot be hashed cannot be checked: verified none.
  const auto signed_data = ctap2::append_sha256(reply.auth_data.bytes, challenge);
  // The signature covers the authenticator data followed by the hash of the client data, so the
  // raw bytes the key sent are used, not a re-encoding of the parsed fields.
  const webauthn::AttestationCheck check =
      signed_data ? webauthn::describe_attestation_certificate(statement, key, *signed_data) : webauthn::AttestationCheck{};
  // The format name is text from the key, so it is made valid UTF-8 before it enters the result.
  result.fmt = to_valid_utf8(reply.fmt);
  // The type follows from the statement's shape alone, not from the check: no signature is "none",
  // a signature without certificates "self", one with certificates "basic". A statement with a
  // signature and two certificates is "basic" with a count of 2 even when its verification fails.
  result.attestation_type = statement.signature.empty() ? "none" : statement.x5c.empty() ? "self" : "basic";
  result.attestation_verified = check.verified;
  result.attestation_subject = check.subject;
  result.attestation_cert_count = statement.x5c.size();
}

PlaygroundRegisterResult registration_result(const PlaygroundRegisterRequest& request, std::string user_name,
                                             const ByteString& user_id, bool resident_key, const Challenge& challenge,
                                             const ctap2::MakeCredentialReply& reply) {
  const ctap2::AttestedCredential& credential = reply.credential();
  const webauthn::CredentialPublicKey key = webauthn::read_credential_public_key(credential.public_key);
  // The user verification verdict is false only when "required" was asked for and the key left its
  // verified flag clear; "preferred" without verification still counts as satisfied. The
  // attestation details are not filled in here.
  PlaygroundRegisterResult result{
      .rp_id = std::string(kPlaygroundRelyingParty.id),
      .credential_id = to_hex(credential.credential_id),
      .user_id = to_hex(user_id),
      .user_name = std::move(user_name),
      .resident_key = resident_key,
      .user_verification = request.user_verification,
      .resident_key_requirement = request.resident_key,
      .attestation = request.attestation,
      .user_verification_satisfied = read_requirement(request.user_verification) != Requirement::Required ||
                                     (reply.auth_data.flags & ctap2::kFlagUserVerified) != 0,
      .public_key_alg = key.alg,
      .public_key_type = key.type,
      .public_key = to_hex(key.raw),
      .public_key_pem = key.pem,
      .aaguid = to_hex(credential.aaguid),
      .flags = playground_flags(reply.auth_data.flags),
      .sign_count = reply.auth_data.sign_count,
      .rp_id_hash = to_hex(reply.auth_data.rp_id_hash),
      .auth_data = to_hex(reply.auth_data.bytes),
      .challenge = to_hex(challenge),
      .extensions = extension_names(reply.auth_data,
                                    {"credProtect", "credBlob", "hmac-secret", "largeBlobKey", "minPinLength"}),
  };
  // Runs after the result is built because it reads the requested attestation from it before
  // writing the details.
  describe_attestation(result, reply, key, challenge);
  return result;
}

}  // namespace

Result<PlaygroundRegisterResult> handle_playground_register(DeviceService& service,
                                                            const PlaygroundRegisterRequest& request) {
  std::string user_name(trim_white_space(request.user_name));
  if (user_name.empty()) return fail(std::string(kUserNameMissing));
  auto algorithms = read_algorithms(request.algorithms);
  if (!algorithms) return algorithms.failure();
  auto excluded = decode_credential_ids(request.exclude_credentials);
  if (!excluded) return excluded.failure();
  // A blank PIN counts as none from here on, so the mode choice treats it like a missing one.
  const std::optional<SecretText> pin = usable_pin(request.pin);
  auto challenge = two_fresh_uuids();
  if (!challenge) return challenge.failure();
  auto user_id = fresh_uuid();
  if (!user_id) return user_id.failure();

  auto key = probe_playground_key(service);
  if (!key) return key.failure();
  // Both choices are made before makeCredential, so a missing PIN or an unsupported rk fails
  // without asking the user for a touch.
  auto mode = choose_playground_uv_mode(pin.has_value(), read_requirement(request.user_verification), key->options);
  if (!mode) return mode.failure();
  auto resident_key = check_resident_key_support(read_requirement(request.resident_key), key->options);
  if (!resident_key) return resident_key.failure();

  // The user name is copied into both name fields here, since the original is moved into the
  // result later. The trimmed name serves as account name and display name alike.
  const ctap2::MakeCredentialParams params{
      .user_verification = make_credential_mode(*mode, pin),
      .rp_id = std::string(kPlaygroundRelyingParty.id),
      .rp_name = std::string(kPlaygroundRelyingParty.name),
      .client_data = ByteString(challenge->begin(), challenge->end()),
      .user_id = ByteString(user_id->begin(), user_id->end()),
      .user_name = user_name,
      .user_display_name = user_name,
      .algorithms = *algorithms,
      .excluded_credential_ids = std::move(*excluded),
      .resident_key = *resident_key,
  };
  // The measured time covers the whole call, including opening the key again and any wait for the
  // user; the probe before it is not counted.
  const auto started = service.clock().now();
  auto reply = make_credential(service, params, key->device_id);
  const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(service.clock().now() - started);
  // Statuses such as an excluded credential or a wrong PIN become the playground's texts here;
  // other failures pass through as they are.
  if (!reply) return resolve_failure(reply.failure(), kPlaygroundRules).failure;

  PlaygroundRegisterResult result =
      registration_result(request, std::move(user_name), params.user_id, *resident_key, *challenge, *reply);
  // A clock that was set back would give a negative span, and the unsigned cast would turn -5 into
  // 18446744073709551611, so it is held at 0.
  result.elapsed_ms = static_cast<std::uint64_t>(std::max<std::int64_t>(elapsed.count(), 0));
  return result;
}

}  // namespace qvd::fido
