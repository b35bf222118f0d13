/*
 * Turns the JSON replies of a playground registration and of a sign-in into typed records. Each
 * member table pairs JSON names with record fields and is run by read_record or read_record_with;
 * the latter hands each field to kField, which picks a reader by the field's static type. A
 * sign-in reply therefore descends from its own table into the list of assertions, from there into
 * each assertion, and through kField again into the flags. Nothing is kept between calls, and
 * failures come back as results.
 */
#include "devtools/playground_result_reader.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <type_traits>
#include <vector>

#include "device/readers/record_members.hpp"

namespace zo::devtools {
namespace {

using namespace device::readers;

// The members an older service left out; every other optional member must be there, if null.
constexpr std::array<std::string_view, 2> kMayBeMissing = {"attestationVerified", "attestationSubject"};

// Matches by member name alone, whichever record is being read, so a name added to the list
// becomes optional in both records that go through kField and use it.
bool may_be_missing(std::string_view name) {
  return std::find(kMayBeMissing.begin(), kMayBeMissing.end(), name) != kMayBeMissing.end();
}

// Run by read_record rather than read_record_with, so neither kField nor its rule for missing
// optional members applies to these four.
const auto kFlagMembers = [](auto& flags, auto member) {
  member("userPresent", flags.user_present);
  member("userVerified", flags.user_verified);
  member("attestedCredentialData", flags.attested_credential_data);
  member("extensionData", flags.extension_data);
};

// The table is generic over the record and over `member`: it only states which JSON name belongs
// to which field. The type of the field passed decides how the value is read, so changing a
// field's type in the record changes what the reply must hold.
const auto kRegisterMembers = [](auto& result, auto member) {
  member("rpId", result.rp_id);
  member("credentialId", result.credential_id);
  member("userId", result.user_id);
  member("userName", result.user_name);
  member("residentKey", result.resident_key);
  member("userVerification", result.user_verification);
  member("residentKeyRequirement", result.resident_key_requirement);
  member("attestation", result.attestation);
  member("userVerificationSatisfied", result.user_verification_satisfied);
  member("publicKeyAlg", result.public_key_alg);
  member("publicKeyType", result.public_key_type);
  member("publicKey", result.public_key);
  member("publicKeyPem", result.public_key_pem);
  member("aaguid", result.aaguid);
  member("fmt", result.fmt);
  member("attestationType", result.attestation_type);
  member("attestationAlg", result.attestation_alg);
  // This member and the next are the two names in kMayBeMissing, so a reply without them still
  // reads.
  member("attestationVerified", result.attestation_verified);
  member("attestationSubject", result.attestation_subject);
  member("attestationCertCount", result.attestation_cert_count);
  member("flags", result.flags);
  member("signCount", result.sign_count);
  member("rpIdHash", result.rp_id_hash);
  member("authData", result.auth_data);
  member("challenge", result.challenge);
  member("extensions", result.extensions);
  member("elapsedMs", result.elapsed_ms);
};

const auto kAssertionMembers = [](auto& assertion, auto member) {
  member("credentialId", assertion.credential_id);
  member("userId", assertion.user_id);
  member("userName", assertion.user_name);
  member("userDisplayName", assertion.user_display_name);
  member("userVerificationSatisfied", assertion.user_verification_satisfied);
  member("flags", assertion.flags);
  member("signCount", assertion.sign_count);
  member("signature", assertion.signature);
  // May be null but not absent: the name is not in kMayBeMissing, so {"signatureVerified": null}
  // reads while a reply lacking the member fails.
  member("signatureVerified", assertion.signature_verified);
  member("rpIdHashMatches", assertion.rp_id_hash_matches);
  member("authData", assertion.auth_data);
  member("extensions", assertion.extensions);
};

const auto kAuthenticateMembers = [](auto& result, auto member) {
  member("rpId", result.rp_id);
  member("challenge", result.challenge);
  member("discoverable", result.discoverable);
  member("userVerification", result.user_verification);
  // A vector of records, which kField sends to the assertions reader instead of read_member.
  member("assertions", result.assertions);
  member("elapsedMs", result.elapsed_ms);
};

// Declared ahead because the readers form a circle: assertions needs assertion, assertion needs
// kField, and kField needs assertions.
qvd::Result<qvd::PlaygroundAssertion> assertion(const qvd::Json& value);

qvd::Result<qvd::PlaygroundFlags> flags(const qvd::Json& value) {
  return read_record<qvd::PlaygroundFlags>(value, "struct PlaygroundFlagsDto", kFlagMembers);
}

qvd::Result<std::vector<qvd::PlaygroundAssertion>> assertions(const qvd::Json& value) {
  return each_element<qvd::PlaygroundAssertion>(value, assertion);
}

// A member of the type of its field; the nested records read with their own readers.
const auto kField = []<class Field>(const qvd::Json& record, std::string_view name) -> qvd::Result<Field> {
  // The choice must be made with if constexpr: the branches not taken are never instantiated, so
  // read_member is not asked to handle the two nested types.
  if constexpr (std::is_same_v<Field, qvd::PlaygroundFlags>) {
    return required(record, name, flags);
  } else if constexpr (std::is_same_v<Field, std::vector<qvd::PlaygroundAssertion>>) {
    return required(record, name, assertions);
  } else {
    // Catches an absent optional member before read_member sees it. Without "signatureVerified"
    // the answer is missing_field("signatureVerified"); without "attestationSubject" the check
    // lets the call through. A member of a non-optional type also passes here, its absence being
    // left to read_member.
    if (detail::Optional<Field>::value && !may_be_missing(name) && record.find(name) == record.end()) {
      return missing_field(name);
    }
    return read_member<Field>(record, name);
  }
};

qvd::Result<qvd::PlaygroundAssertion> assertion(const qvd::Json& value) {
  return read_record_with<qvd::PlaygroundAssertion>(value, "struct PlaygroundAssertionDto", kAssertionMembers, kField);
}

}  // namespace

qvd::Result<qvd::PlaygroundRegisterResult> read_playground_register_result(const qvd::Json& reply) {
  return read_record_with<qvd::PlaygroundRegisterResult>(reply, "struct PlaygroundRegisterResult", kRegisterMembers,
                                                         kField);
}

// The nested assertions are read within this call, so one that does not fit fails the whole reply.
qvd::Result<qvd::PlaygroundAuthenticateResult> read_playground_authenticate_result(const qvd::Json& reply) {
  return read_record_with<qvd::PlaygroundAuthenticateResult>(reply, "struct PlaygroundAuthenticateResult",
                                                             kAuthenticateMembers, kField);
}

}  // namespace zo::devtools
