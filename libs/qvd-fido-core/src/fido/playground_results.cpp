/*
 * Translates the key's answers into result fields, and finished results into JSON. The first half
 * reads flag bits and extension names out of authenticator data. The second half writes the
 * records member by member, nesting the flags object in registrations and in each assertion. The
 * JSON key names are what the reader depends on, so a C++ member can be renamed freely but a key
 * cannot.
 */
#include "fido/playground_results.hpp"

#include <algorithm>

namespace qvd::fido {

// Tests each bit by itself and ignores the others. In WebAuthn's layout, 0x45 means user present
// (0x01), user verified (0x04) and attested credential data (0x40), with no extension data (0x80).
PlaygroundFlags playground_flags(std::uint8_t flags) {
  return {.user_present = (flags & ctap2::kFlagUserPresent) != 0,
          .user_verified = (flags & ctap2::kFlagUserVerified) != 0,
          .attested_credential_data = (flags & ctap2::kFlagAttestedCredential) != 0,
          .extension_data = (flags & ctap2::kFlagExtensions) != 0};
}

std::vector<std::string> extension_names(const ctap2::AuthenticatorData& auth_data,
                                         std::initializer_list<std::string_view> known) {
  std::vector<std::string> names;
  // Null both when there are no extensions and when they are not a CBOR map; either way the answer
  // is an empty list, not a failure.
  const cbor::Map* outputs = auth_data.extensions ? auth_data.extensions->as_map() : nullptr;
  if (!outputs) return names;
  for (const auto& [name, value] : *outputs) {
    const std::string* text = name.as_text();
    // CBOR map keys may be of other types than text, so those are skipped, as are names outside
    // `known`. With "credProtect" known, a map with the keys 1, "other" and "credProtect" yields
    // just "credProtect".
    if (text && std::find(known.begin(), known.end(), *text) != known.end()) names.push_back(*text);
  }
  return names;
}

}  // namespace qvd::fido

namespace qvd {

Json to_json(const PlaygroundFlags& flags) {
  return Json{{"userPresent", flags.user_present},
              {"userVerified", flags.user_verified},
              {"attestedCredentialData", flags.attested_credential_data},
              {"extensionData", flags.extension_data}};
}

// The verdict and the subject of the attestation may be absent. or_null writes them as null, so a
// reader can tell "not checked" from a check that gave false.
Json to_json(const PlaygroundRegisterResult& result) {
  return Json{{"rpId", result.rp_id},
              {"credentialId", result.credential_id},
              {"userId", result.user_id},
              {"userName", result.user_name},
              {"residentKey", result.resident_key},
              {"userVerification", result.user_verification},
              {"residentKeyRequirement", result.resident_key_requirement},
              {"attestation", result.attestation},
              {"userVerificationSatisfied", result.user_verification_satisfied},
              {"publicKeyAlg", result.public_key_alg},
              {"publicKeyType", result.public_key_type},
              {"publicKey", result.public_key},
              {"publicKeyPem", result.public_key_pem},
              {"aaguid", result.aaguid},
              {"fmt", result.fmt},
              {"attestationType", result.attestation_type},
              {"attestationAlg", result.attestation_alg},
              {"attestationVerified", or_null(result.attestation_verified)},
              {"attestationSubject", or_null(result.attestation_subject)},
              {"attestationCertCount", result.attestation_cert_count},
              {"flags", to_json(result.flags)},
              {"signCount", result.sign_count},
              {"rpIdHash", result.rp_id_hash},
              {"authData", result.auth_data},
              {"challenge", result.challenge},
              {"extensions", result.extensions},
              {"elapsedMs", result.elapsed_ms}};
}

// The signature verdict has three states: true, false, or null when there is none. The rpIdHash
// comparison is reported beside it as a separate boolean, so a reader has to look at both.
Json to_json(const PlaygroundAssertion& assertion) {
  return Json{{"credentialId", assertion.credential_id},
              {"userId", assertion.user_id},
              {"userName", assertion.user_name},
              {"userDisplayName", assertion.user_display_name},
              {"userVerificationSatisfied", assertion.user_verification_satisfied},
              {"flags", to_json(assertion.flags)},
              {"signCount", assertion.sign_count},
              {"signature", assertion.signature},
              {"signatureVerified", or_null(assertion.signature_verified)},
              {"rpIdHashMatches", assertion.rp_id_hash_matches},
              {"authData", assertion.auth_data},
              {"extensions", assertion.extensions}};
}

Json to_json(const PlaygroundAuthenticateResult& result) {
  // Starts as an array, so a result without assertions is written as [] and not as null. The order
  // of the assertions is kept.
  Json assertions = Json::array();
  for (const PlaygroundAssertion& assertion : result.assertions) assertions.push_back(to_json(assertion));
  return Json{{"rpId", result.rp_id},
              {"challenge", result.challenge},
              {"discoverable", result.discoverable},
              {"userVerification", result.user_verification},
              {"assertions", std::move(assertions)},
              {"elapsedMs", result.elapsed_ms}};
}

}  // namespace qvd
