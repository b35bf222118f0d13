/*
 * Reads the playground's JSON requests into typed records for the device. Each reader takes its
 * members in a fixed order and returns the first failure, so with several bad members only the
 * earliest is told. Only presence and type are checked: a text such as userVerification is passed
 * on whatever it says. The PIN is not read here; the caller adds it to the finished record.
 */
#include "devtools/playground_requests.hpp"

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "device/readers/record_members.hpp"

namespace zo::devtools {
namespace {

using device::readers::each_element;
using device::readers::in_field;
using device::readers::optional_member;
using device::readers::required;
using device::readers::required_member;

// The check for an object comes first, so that an entry such as a bare string fails with the
// expected type's name and not with a missing member.
qvd::Result<qvd::PlaygroundAllowCredential> allow_credential(const qvd::Json& entry) {
  if (!entry.is_object()) return qvd::fail(json_read::invalid_type(entry, "struct PlaygroundAllowCredential"));
  auto id = required_member<std::string>(entry, "credentialId");
  if (!id) return id.failure();
  return qvd::PlaygroundAllowCredential{.credential_id = std::move(*id)};
}

qvd::Result<qvd::PlaygroundKnownCredential> known_credential(const qvd::Json& entry) {
  if (!entry.is_object()) return qvd::fail(json_read::invalid_type(entry, "struct PlaygroundKnownCredential"));
  auto id = required_member<std::string>(entry, "credentialId");
  if (!id) return id.failure();
  // Signed, because COSE algorithm numbers can be negative: ES256 is -7.
  auto alg = required_member<std::int32_t>(entry, "publicKeyAlg");
  if (!alg) return alg.failure();
  auto key = required_member<std::string>(entry, "publicKey");
  if (!key) return key.failure();
  return qvd::PlaygroundKnownCredential{.credential_id = std::move(*id), .public_key_alg = *alg,
                                        .public_key = std::move(*key)};
}

// Reads a member that must be present as a list, giving each element to the reader passed in. One
// bad element fails the whole list.
template <class T, class Read>
qvd::Result<std::vector<T>> required_list(const qvd::Json& request, std::string_view field, Read read) {
  return required(request, field, [&](const qvd::Json& list) { return each_element<T>(list, read); });
}

}  // namespace

qvd::Result<qvd::PlaygroundRegisterRequest> read_playground_register_request(const qvd::Json& request) {
  qvd::PlaygroundRegisterRequest read;
  // Pairs each member name with the field it fills. The first entry spells out std::pair because
  // the list's type is deduced from it; the others are converted to that type. A failure part way
  // leaves the record half filled, but it is then dropped, not returned.
  for (auto [field, target] : {std::pair{"userName", &read.user_name}, {"userVerification", &read.user_verification},
                               {"residentKey", &read.resident_key}, {"attestation", &read.attestation}}) {
    auto text = required_member<std::string>(request, field);
    if (!text) return text.failure();
    *target = std::move(*text);
  }
  auto algorithms = required_member<std::vector<std::string>>(request, "algorithms");
  if (!algorithms) return algorithms.failure();
  read.algorithms = std::move(*algorithms);
  // The only member of this request that may be left out.
  auto excluded = optional_member<std::vector<std::string>>(request, "excludeCredentials");
  if (!excluded) return excluded.failure();
  // A missing list becomes an empty one, so the record does not tell "not given" from "nothing to
  // exclude".
  read.exclude_credentials = excluded->value_or(std::vector<std::string>{});
  return read;
}

// Both lists are required here, unlike excludeCredentials when registering: a request without
// knownCredentials fails even if allowCredentials is present. The lists are read before
// userVerification, so their failures are told first.
qvd::Result<qvd::PlaygroundAuthenticateRequest> read_playground_authenticate_request(const qvd::Json& request) {
  auto allowed = required_list<qvd::PlaygroundAllowCredential>(request, "allowCredentials", allow_credential);
  if (!allowed) return allowed.failure();
  auto known = required_list<qvd::PlaygroundKnownCredential>(request, "knownCredentials", known_credential);
  if (!known) return known.failure();
  auto user_verification = required_member<std::string>(request, "userVerification");
  if (!user_verification) return user_verification.failure();
  // The PIN is set empty on purpose and written by the command after this returns.
  return qvd::PlaygroundAuthenticateRequest{.user_verification = std::move(*user_verification),
                                            .allow_credentials = std::move(*allowed),
                                            .known_credentials = std::move(*known),
                                            .pin = {}};
}

qvd::Result<qvd::PlaygroundPinCheckRequest> read_playground_pin_check_request(const qvd::Json& request) {
  auto operation = required_member<std::string>(request, "operation");
  if (!operation) return operation.failure();
  auto user_verification = required_member<std::string>(request, "userVerification");
  if (!user_verification) return user_verification.failure();
  // Stays optional in the record, so a request that does not give residentKey can still be told
  // from one that gives an empty text.
  auto resident_key = optional_member<std::string>(request, "residentKey");
  if (!resident_key) return resident_key.failure();
  return qvd::PlaygroundPinCheckRequest{.operation = std::move(*operation),
                                        .user_verification = std::move(*user_verification),
                                        .resident_key = std::move(*resident_key)};
}

}  // namespace zo::devtools
