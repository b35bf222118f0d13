#include "softkey/attestation.hpp"

namespace softkey {

AttestationStatement attest(const Authenticator& key, const CredentialKey& credential,
                            std::span<const std::uint8_t> authenticator_data,
                            std::span<const std::uint8_t> client_data_hash) {
  using qvd::cbor::Value;
  if (key.config.attestation == KeyConfig::Attestation::None) return {"none", Value::map({})};
  Bytes signed_data(authenticator_data.begin(), authenticator_data.end());
  signed_data.insert(signed_data.end(), client_data_hash.begin(), client_data_hash.end());
  if (key.config.attestation == KeyConfig::Attestation::Self) {
    return {"packed", Value::map({{Value::text("alg"), Value::integer(credential.algorithm())},
                                  {Value::text("sig"), Value::bytes(credential.sign(signed_data))}})};
  }
  return {"packed",
          Value::map({{Value::text("alg"), Value::integer(kCoseEs256)},
                      {Value::text("sig"), Value::bytes(key.stored.attestation_key.sign(signed_data))},
                      {Value::text("x5c"), Value::array({Value::bytes(key.stored.attestation_certificate)})}})};
}

}  // namespace softkey
