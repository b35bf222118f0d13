#pragma once
// What the playground's registration and authentication share before the key is asked for a
// credential: the checked inputs, a fresh challenge, and the key's options.

#include <optional>
#include <string>
#include <vector>

#include "fido/challenge.hpp"
#include "fido/device_info.hpp"
#include "qvd/requests.hpp"
#include "qvd/result.hpp"
#include "qvd/service.hpp"

namespace qvd::fido {

inline constexpr std::string_view kBadCredentialId = "クレデンシャル ID の形式が正しくありません。";

// Each id decoded from hexadecimal, in order; the first that does not decode fails with
// kBadCredentialId.
Result<std::vector<ByteString>> decode_credential_ids(const std::vector<std::string>& ids);

// The PIN trimmed of white space at both ends; none when nothing is left.
std::optional<SecretText> usable_pin(const OptionalPin& pin);

// The selected key's options, read on a connection that is closed again before this returns,
// and the key's device id, which the later steps of the operation must find again.
struct ProbedKey {
  OptionFlags options;
  std::string device_id;
};
Result<ProbedKey> probe_playground_key(DeviceService& service);

}  // namespace qvd::fido
