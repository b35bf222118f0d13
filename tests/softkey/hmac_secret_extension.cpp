#include "softkey/hmac_secret_extension.hpp"

#include <openssl/crypto.h>

#include "softkey/ctap_status.hpp"
#include "softkey/request_cbor.hpp"

namespace softkey {
namespace {

constexpr std::size_t kSaltSize = 32;

void wipe(Bytes& secret) { OPENSSL_cleanse(secret.data(), secret.size()); }

}  // namespace

HmacSecretInput::HmacSecretInput(PinProtocol with, Bytes secret, Bytes salt_bytes)
    : protocol(with), shared_secret(std::move(secret)), salts(std::move(salt_bytes)) {}

HmacSecretInput::~HmacSecretInput() {
  wipe(shared_secret);
  wipe(salts);
}

std::variant<bool, std::uint8_t> read_hmac_secret_request(const Authenticator& key, const qvd::cbor::Value* input) {
  if (input == nullptr || !key.capabilities.hmac_secret) return false;
  if (!input->as_bool()) return kCtap2ErrCborUnexpectedType;
  return *input->as_bool();
}

std::variant<std::optional<HmacSecretInput>, std::uint8_t> read_hmac_secret_input(const Authenticator& key,
                                                                                  const qvd::cbor::Value* input) {
  if (input == nullptr || !key.capabilities.hmac_secret) return std::nullopt;
  if (input->as_map() == nullptr) return kCtap2ErrCborUnexpectedType;
  RequestMembers members(*input);
  const qvd::cbor::Value* key_agreement = members.map(1);
  const auto salt_enc = members.bytes(2);
  const auto salt_auth = members.bytes(3);
  const auto protocol_number = members.unsigned_number(4);
  if (members.error()) return members.error();
  if (key_agreement == nullptr || !salt_enc || !salt_auth) return kCtap2ErrMissingParameter;
  const auto protocol = PinProtocol::numbered(protocol_number.value_or(1));
  if (!protocol || !key.capabilities.supports_protocol(protocol->number())) return kCtap1ErrInvalidParameter;
  const auto platform_key = ec_key_from_cose(*key_agreement);
  if (!platform_key) return kCtap1ErrInvalidParameter;
  auto z = key.ram.key_agreement.shared_x(*platform_key);
  if (!z) return kCtap1ErrInvalidParameter;
  Bytes shared = protocol->shared_secret(*z);
  wipe(*z);
  if (!protocol->verify(shared, *salt_enc, *salt_auth)) {
    wipe(shared);
    return kCtap2ErrPinAuthInvalid;
  }
  auto salts = protocol->decrypt(shared, *salt_enc);
  if (!salts || (salts->size() != kSaltSize && salts->size() != 2 * kSaltSize)) {
    wipe(shared);
    return kCtap1ErrInvalidLength;
  }
  return std::optional<HmacSecretInput>(std::in_place, *protocol, std::move(shared), std::move(*salts));
}

std::optional<Bytes> hmac_secret_output(const HmacSecretInput& input, const SealedCredential& credential,
                                        bool user_verified) {
  const Bytes& cred_random = user_verified ? credential.cred_random_uv : credential.cred_random;
  if (cred_random.empty()) return std::nullopt;
  Bytes outputs;
  for (std::size_t offset = 0; offset < input.salts.size(); offset += kSaltSize) {
    Bytes output = hmac_sha256(cred_random, std::span(input.salts).subspan(offset, kSaltSize));
    outputs.insert(outputs.end(), output.begin(), output.end());
    wipe(output);
  }
  Bytes encrypted = input.protocol.encrypt(input.shared_secret, outputs);
  wipe(outputs);
  return encrypted;
}

}  // namespace softkey
