#include "softkey/authenticator_data.hpp"

#include "qvd/cbor/writer.hpp"

namespace softkey {

Bytes authenticator_data(std::span<const std::uint8_t> rp_id_hash, std::uint8_t flags, std::uint32_t sign_count,
                         const std::optional<AttestedCredential>& attested, const qvd::cbor::Map& extensions) {
  if (attested) flags |= kFlagAttestedCredentialData;
  if (!extensions.empty()) flags |= kFlagExtensionData;
  Bytes data(rp_id_hash.begin(), rp_id_hash.end());
  data.push_back(flags);
  for (int shift = 24; shift >= 0; shift -= 8) data.push_back(static_cast<std::uint8_t>(sign_count >> shift));
  if (attested) {
    data.insert(data.end(), attested->aaguid.begin(), attested->aaguid.end());
    const std::size_t length = attested->credential_id.size();
    data.push_back(static_cast<std::uint8_t>(length >> 8));
    data.push_back(static_cast<std::uint8_t>(length));
    data.insert(data.end(), attested->credential_id.begin(), attested->credential_id.end());
    const Bytes key = qvd::cbor::encode(attested->public_key);
    data.insert(data.end(), key.begin(), key.end());
  }
  if (!extensions.empty()) {
    const Bytes outputs = qvd::cbor::encode(qvd::cbor::Value::map(extensions));
    data.insert(data.end(), outputs.begin(), outputs.end());
  }
  return data;
}

}  // namespace softkey
