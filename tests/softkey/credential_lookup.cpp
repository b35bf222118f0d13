#include "softkey/credential_lookup.hpp"

#include <algorithm>

namespace softkey {

std::optional<FoundCredential> find_credential(const Authenticator& key, const std::string& rp_id,
                                               std::span<const std::uint8_t> id) {
  auto sealed = unseal_credential(key.stored.key_wrapping_secret, sha256(bytes_of(rp_id)), id);
  if (!sealed) return std::nullopt;
  const auto& credentials = key.stored.credentials;
  const auto resident = std::find_if(credentials.begin(), credentials.end(), [&](const ResidentCredential& stored) {
    return stored.rp_id == rp_id && std::equal(stored.credential_id.begin(), stored.credential_id.end(), id.begin(), id.end());
  });
  FoundCredential found{std::move(*sealed), std::nullopt};
  if (resident != credentials.end()) found.resident = *resident;
  return found;
}

std::vector<FoundCredential> discoverable_credentials(const Authenticator& key, const std::string& rp_id) {
  std::vector<FoundCredential> found;
  const Bytes rp_id_hash = sha256(bytes_of(rp_id));
  const auto& credentials = key.stored.credentials;
  for (auto stored = credentials.rbegin(); stored != credentials.rend(); ++stored) {
    if (stored->rp_id != rp_id) continue;
    if (auto sealed = unseal_credential(key.stored.key_wrapping_secret, rp_id_hash, stored->credential_id)) {
      found.push_back({std::move(*sealed), *stored});
    }
  }
  return found;
}

}  // namespace softkey
