#include "ctap2/client_pin.hpp"

#include <openssl/sha.h>

#include <algorithm>
#include <string>

#include "ctap2/cbor_members.hpp"
#include "ctap2/cose_key.hpp"
#include "ctap2/ecdh_p256.hpp"

namespace qvd::ctap2 {
namespace {

// Request members.
constexpr std::int64_t kProtocolMember = 0x01;
constexpr std::int64_t kSubCommandMember = 0x02;
constexpr std::int64_t kKeyAgreementMember = 0x03;
constexpr std::int64_t kPinUvAuthParamMember = 0x04;
constexpr std::int64_t kNewPinEncMember = 0x05;
constexpr std::int64_t kPinHashEncMember = 0x06;
constexpr std::int64_t kPermissionsMember = 0x09;
constexpr std::int64_t kRpIdMember = 0x0A;

// Reply members.
constexpr std::int64_t kReplyKeyAgreement = 0x01;
constexpr std::int64_t kReplyToken = 0x02;
constexpr std::int64_t kReplyPinRetries = 0x03;
constexpr std::int64_t kReplyUvRetries = 0x05;

constexpr std::uint8_t kGetPinRetries = 0x01;
constexpr std::uint8_t kGetKeyAgreement = 0x02;
constexpr std::uint8_t kSetPin = 0x03;
constexpr std::uint8_t kChangePin = 0x04;
constexpr std::uint8_t kGetPinToken = 0x05;
constexpr std::uint8_t kGetTokenUsingUv = 0x06;
constexpr std::uint8_t kGetUvRetries = 0x07;
constexpr std::uint8_t kGetTokenUsingPin = 0x09;

// A new PIN travels padded with zero bytes to 64, so at most 63 bytes fit.
constexpr std::size_t kPaddedPinSize = 64;
constexpr std::size_t kPinHashSize = 16;

Result<SecretBytes> padded_pin(std::string_view pin) {
  if (pin.size() >= kPaddedPinSize) return fail("clientPIN: the PIN is longer than 63 bytes");
  SecretBytes padded(kPaddedPinSize);
  std::copy(pin.begin(), pin.end(), padded.data());
  return padded;
}

}  // namespace

bool knows_tokens_with_permissions(const AuthenticatorInfo& info) {
  return info.option("pinUvAuthToken").value_or(false);
}

Result<SecretBytes> pin_hash(std::string_view pin) {
  SecretBytes digest(SHA256_DIGEST_LENGTH);
  if (SHA256(reinterpret_cast<const unsigned char*>(pin.data()), pin.size(), digest.data()) == nullptr) {
    return fail("clientPIN: SHA-256 of the PIN failed");
  }
  digest.truncate(kPinHashSize);
  return digest;
}

namespace {

// pinHashEnc: the PIN's hash encrypted under the shared secret.
Result<std::vector<std::uint8_t>> encrypted_pin_hash(const SharedSecret& shared, std::string_view pin) {
  auto hashed = pin_hash(pin);
  if (!hashed) return hashed.failure();
  return encrypt(shared.protocol, shared.secret, hashed->span());
}

}  // namespace

Result<PinProtocolVersion> choose_pin_protocol(std::span<const std::uint64_t> listed) {
  const auto lists = [&](PinProtocolVersion version) {
    return std::find(listed.begin(), listed.end(), static_cast<std::uint64_t>(version)) != listed.end();
  };
  if (listed.empty() || lists(PinProtocolVersion::one)) return PinProtocolVersion::one;
  if (lists(PinProtocolVersion::two)) return PinProtocolVersion::two;
  return fail("clientPIN: the key lists no PIN/UV auth protocol this client speaks");
}

Result<std::vector<std::uint8_t>> PinUvAuthToken::authenticate(std::span<const std::uint8_t> message) const {
  return ctap2::authenticate(protocol, value.span(), message);
}

Result<ClientPin> ClientPin::for_device(Device& device) {
  auto info = device.info();
  if (!info) return info.failure();
  auto protocol = choose_pin_protocol(info->pin_uv_auth_protocols);
  if (!protocol) return protocol.failure();
  return ClientPin(device, *protocol);
}

Result<cbor::Value> ClientPin::exchange(std::uint8_t sub_command, cbor::Map parameters, std::string_view name) {
  parameters.emplace_back(integer(kProtocolMember), integer(static_cast<std::int64_t>(protocol_)));
  parameters.emplace_back(integer(kSubCommandMember), integer(sub_command));
  return device_.call_for_map(kCmdClientPin, cbor::Value::map(std::move(parameters)),
                              "clientPIN " + std::string(name));
}

Result<std::uint64_t> ClientPin::get_pin_retries() {
  auto reply = exchange(kGetPinRetries, {}, "getPINRetries");
  if (!reply) return reply.failure();
  return read_count(*reply, kReplyPinRetries, "clientPIN", "pinRetries");
}

Result<std::uint64_t> ClientPin::get_uv_retries() {
  auto reply = exchange(kGetUvRetries, {}, "getUVRetries");
  if (!reply) return reply.failure();
  return read_count(*reply, kReplyUvRetries, "clientPIN", "uvRetries");
}

Result<SharedSecret> ClientPin::get_key_agreement() {
  auto reply = exchange(kGetKeyAgreement, {}, "getKeyAgreement");
  if (!reply) return reply.failure();
  const cbor::Value* key_member = reply->find(kReplyKeyAgreement);
  if (!key_member) return reply_lacks("clientPIN", "keyAgreement");
  auto authenticator_point = read_p256_cose_key(*key_member);
  if (!authenticator_point) return authenticator_point.failure();

  auto platform = EphemeralKey::generate();
  if (!platform) return platform.failure();
  auto z = platform->shared_x(*authenticator_point);
  if (!z) return z.failure();
  auto secret = derive_shared_secret(protocol_, z->span());
  if (!secret) return secret.failure();
  return SharedSecret{
      .protocol = protocol_, .secret = std::move(*secret), .platform_key = p256_cose_key(platform->public_point())};
}

Result<void> ClientPin::set_pin(std::string_view new_pin) {
  auto padded = padded_pin(new_pin);
  if (!padded) return padded.failure();
  auto shared = get_key_agreement();
  if (!shared) return shared.failure();
  auto new_pin_enc = encrypt(protocol_, shared->secret, padded->span());
  if (!new_pin_enc) return new_pin_enc.failure();
  const auto auth = authenticate(protocol_, shared->secret.span(), *new_pin_enc);
  if (!auth) return auth.failure();

  cbor::Map parameters;
  parameters.emplace_back(integer(kKeyAgreementMember), shared->platform_key);
  parameters.emplace_back(integer(kPinUvAuthParamMember), bytes(*auth));
  parameters.emplace_back(integer(kNewPinEncMember), bytes(*new_pin_enc));
  auto reply = exchange(kSetPin, std::move(parameters), "setPIN");
  if (!reply) return reply.failure();
  return {};
}

Result<void> ClientPin::change_pin(std::string_view current_pin, std::string_view new_pin) {
  auto padded = padded_pin(new_pin);
  if (!padded) return padded.failure();
  auto shared = get_key_agreement();
  if (!shared) return shared.failure();
  auto new_pin_enc = encrypt(protocol_, shared->secret, padded->span());
  if (!new_pin_enc) return new_pin_enc.failure();
  auto pin_hash_enc = encrypted_pin_hash(*shared, current_pin);
  if (!pin_hash_enc) return pin_hash_enc.failure();
  std::vector<std::uint8_t> message = *new_pin_enc;
  message.insert(message.end(), pin_hash_enc->begin(), pin_hash_enc->end());
  const auto auth = authenticate(protocol_, shared->secret.span(), message);
  if (!auth) return auth.failure();

  cbor::Map parameters;
  parameters.emplace_back(integer(kKeyAgreementMember), shared->platform_key);
  parameters.emplace_back(integer(kPinUvAuthParamMember), bytes(*auth));
  parameters.emplace_back(integer(kNewPinEncMember), bytes(*new_pin_enc));
  parameters.emplace_back(integer(kPinHashEncMember), bytes(*pin_hash_enc));
  auto reply = exchange(kChangePin, std::move(parameters), "changePIN");
  if (!reply) return reply.failure();
  return {};
}

Result<PinUvAuthToken> ClientPin::token_exchange(std::uint8_t sub_command, const SharedSecret& shared,
                                                 cbor::Map parameters, std::string_view name) {
  parameters.emplace_back(integer(kKeyAgreementMember), shared.platform_key);
  auto reply = exchange(sub_command, std::move(parameters), name);
  if (!reply) return reply.failure();
  const cbor::Value* member = reply->find(kReplyToken);
  const cbor::Bytes* encrypted = member ? member->as_bytes() : nullptr;
  if (!encrypted) return reply_lacks("clientPIN " + std::string(name), "pinUvAuthToken");
  auto token = decrypt(protocol_, shared.secret, *encrypted);
  if (!token) return token.failure();
  if (token->empty()) return fail("clientPIN " + std::string(name) + ": the token is empty");
  return PinUvAuthToken{.protocol = protocol_, .value = std::move(*token)};
}

namespace {

cbor::Map permission_members(std::uint8_t permissions, std::optional<std::string_view> rp_id) {
  cbor::Map members;
  members.emplace_back(integer(kPermissionsMember), integer(permissions));
  if (rp_id) members.emplace_back(integer(kRpIdMember), cbor::Value::text(std::string(*rp_id)));
  return members;
}

}  // namespace

Result<PinUvAuthToken> ClientPin::get_pin_token(std::string_view pin) {
  auto shared = get_key_agreement();
  if (!shared) return shared.failure();
  auto pin_hash_enc = encrypted_pin_hash(*shared, pin);
  if (!pin_hash_enc) return pin_hash_enc.failure();
  cbor::Map parameters;
  parameters.emplace_back(integer(kPinHashEncMember), bytes(*pin_hash_enc));
  return token_exchange(kGetPinToken, *shared, std::move(parameters), "getPinToken");
}

Result<PinUvAuthToken> ClientPin::get_pin_uv_auth_token_using_pin(std::string_view pin, std::uint8_t permissions,
                                                                  std::optional<std::string_view> rp_id) {
  auto shared = get_key_agreement();
  if (!shared) return shared.failure();
  auto pin_hash_enc = encrypted_pin_hash(*shared, pin);
  if (!pin_hash_enc) return pin_hash_enc.failure();
  cbor::Map parameters = permission_members(permissions, rp_id);
  parameters.emplace_back(integer(kPinHashEncMember), bytes(*pin_hash_enc));
  return token_exchange(kGetTokenUsingPin, *shared, std::move(parameters), "getPinUvAuthTokenUsingPinWithPermissions");
}

Result<PinUvAuthToken> ClientPin::get_pin_uv_auth_token_using_uv(std::uint8_t permissions,
                                                                 std::optional<std::string_view> rp_id) {
  auto shared = get_key_agreement();
  if (!shared) return shared.failure();
  return token_exchange(kGetTokenUsingUv, *shared, permission_members(permissions, rp_id),
                        "getPinUvAuthTokenUsingUvWithPermissions");
}

}  // namespace qvd::ctap2
