/*
 * Prepares what a playground operation needs before it asks for a credential: decoded ids, a
 * trimmed PIN, and the options of the selected key.
 */
#include "fido/playground_key.hpp"

#include "fido/hex_text.hpp"
#include "fido/sessions.hpp"
#include "qvd/text.hpp"

namespace qvd::fido {

Result<std::vector<ByteString>> decode_credential_ids(const std::vector<std::string>& ids) {
  // An empty list succeeds with an empty result; one bad id discards those already decoded.
  std::vector<ByteString> decoded;
  for (const std::string& id : ids) {
    auto bytes = from_hex(id);
    if (!bytes) return fail(std::string(kBadCredentialId));
    decoded.push_back(std::move(*bytes));
  }
  return decoded;
}

std::optional<SecretText> usable_pin(const OptionalPin& pin) {
  if (!pin) return std::nullopt;
  const std::string_view trimmed = trim_white_space(pin->view());
  if (trimmed.empty()) return std::nullopt;
  return SecretText::copy_of(trimmed);
}

Result<ProbedKey> probe_playground_key(DeviceService& service) {
  auto session = open_fido_session(service, ctap2::ClientSettings{});
  if (!session) return session.failure();
  // Options and id come from one session, so they describe the same key.
  return ProbedKey{.options = probe_uv_options(*session), .device_id = device_id(session->selected)};
}

}  // namespace qvd::fido
