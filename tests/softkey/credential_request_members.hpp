#pragma once
// Members that makeCredential and getAssertion requests share, read as a key reads them: the
// credential lists (exclude list, allow list) and the options map.

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "qvd/cbor/value.hpp"
#include "softkey/authenticator.hpp"

namespace softkey {

// The ids of a list of PublicKeyCredentialDescriptors, in order; none for an absent list. A list
// longer than the key's maxCredentialCountInList is refused with CTAP2_ERR_LIMIT_EXCEEDED, or
// read only up to that count on a key that ignores the rest; a
// descriptor that is not a map, or whose "type" or "id" has another type, with
// CTAP2_ERR_CBOR_UNEXPECTED_TYPE; one without "type" or "id" with CTAP2_ERR_MISSING_PARAMETER.
// Descriptors of a type other than "public-key", and ids longer than the key's
// maxCredentialIdLength (no id of its own is), are passed over.
std::variant<std::vector<Bytes>, std::uint8_t> read_credential_list(const Capabilities& capabilities,
                                                                    const qvd::cbor::Array* list);

struct RequestOptions {
  std::optional<bool> rk;
  std::optional<bool> up;
  std::optional<bool> uv;
};

// The options "rk", "up" and "uv"; others are passed over. A known option that is not a boolean
// is refused with CTAP2_ERR_CBOR_UNEXPECTED_TYPE.
std::variant<RequestOptions, std::uint8_t> read_options(const qvd::cbor::Value* options);

}  // namespace softkey
