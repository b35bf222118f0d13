/*
 * Encrypts and authenticates the salts for a getAssertion request, and decrypts what the key sends
 * back. Both directions use the same SharedSecret, whose protocol selects the cipher layout and
 * tag length. Building the input reports failures, while reading the outputs turns each failure
 * into an empty vector.
 */
#include "ctap2/hmac_secret.hpp"

#include <algorithm>

#include "ctap2/cbor_members.hpp"
#include "ctap2/pin_protocol.hpp"

namespace qvd::ctap2 {
namespace {

constexpr std::int64_t kKeyAgreementMember = 0x01;
constexpr std::int64_t kSaltEncMember = 0x02;
constexpr std::int64_t kSaltAuthMember = 0x03;
constexpr std::int64_t kProtocolMember = 0x04;

}  // namespace

Result<cbor::Value> hmac_secret_input(const SharedSecret& shared, const HmacSecretSalts& salts) {
  // Both salts are encrypted as one message, not one by one: 32 bytes for one salt, 64 for two.
  // Either length is a whole number of AES blocks, as the unpadded cipher requires.
  SecretBytes plain(kHmacSecretSize * salts.count());
  std::copy(salts.first.begin(), salts.first.end(), plain.data());
  if (salts.second) std::copy(salts.second->begin(), salts.second->end(), plain.data() + kHmacSecretSize);
  auto salt_enc = encrypt(shared.protocol, shared.secret, plain.span());
  if (!salt_enc) return with_prefix("hmac-secret: ", salt_enc.failure());
  // The tag covers the encrypted salts exactly as sent, which under protocol two includes the IV
  // in front.
  const auto salt_auth = authenticate(shared.protocol, shared.secret.span(), *salt_enc);
  if (!salt_auth) return with_prefix("hmac-secret: ", salt_auth.failure());

  cbor::Map input;
  input.emplace_back(integer(kKeyAgreementMember), shared.platform_key);
  input.emplace_back(integer(kSaltEncMember), bytes(*salt_enc));
  input.emplace_back(integer(kSaltAuthMember), bytes(*salt_auth));
  if (shared.protocol != PinProtocolVersion::one) {
    input.emplace_back(integer(kProtocolMember), integer(static_cast<std::int64_t>(shared.protocol)));
  }
  return cbor::Value::map(std::move(input));
}

std::vector<SecretBytes> hmac_secret_outputs(const SharedSecret& shared, const cbor::Value* output,
                                             std::size_t salt_count) {
  const cbor::Bytes* encrypted = output ? output->as_bytes() : nullptr;
  if (!encrypted) return {};
  auto plain = decrypt(shared.protocol, shared.secret, *encrypted);
  // The length must match the number of salts sent: with two salts, 64 bytes pass and 32 give no
  // outputs at all, not a single one.
  if (!plain || plain->size() != kHmacSecretSize * salt_count) return {};
  std::vector<SecretBytes> outputs;
  for (std::size_t salt = 0; salt < salt_count; ++salt) {
    // The outputs lie in the order of the salts, so the second one is bytes 32 to 63.
    outputs.emplace_back(plain->span().subspan(salt * kHmacSecretSize, kHmacSecretSize));
  }
  return outputs;
}

}  // namespace qvd::ctap2
