#include "ctap2/protocol_one_pin_token.hpp"

#include <optional>
#include <vector>

#include "ctap2/cbor_members.hpp"
#include "ctap2/client.hpp"
#include "ctap2/client_pin.hpp"
#include "ctap2/cose_key.hpp"
#include "ctap2/pin_protocol.hpp"
#include "qvd/cbor/reader.hpp"

namespace qvd::ctap2 {
namespace {

// {1 (pinUvAuthProtocol): 1, 2 (subCommand): 2 (getKeyAgreement)}
constexpr std::uint8_t kGetKeyAgreementRequest[] = {kCmdClientPin, 0xA2, 0x01, 0x01, 0x02, 0x02};
constexpr std::int64_t kGetPinToken = 0x05;
constexpr std::int64_t kProtocolOne = 1;

constexpr std::int64_t kProtocolMember = 0x01;
constexpr std::int64_t kSubCommandMember = 0x02;
constexpr std::int64_t kKeyAgreementMember = 0x03;
constexpr std::int64_t kPinHashEncMember = 0x06;
constexpr std::int64_t kReplyKeyAgreement = 0x01;
constexpr std::int64_t kReplyToken = 0x02;
constexpr std::int64_t kCoseX = -2;
constexpr std::int64_t kCoseY = -3;

// Lead-ins; the failure's own text follows.
constexpr std::string_view kKeyAgreementUnreadable = "鍵交換レスポンス解析失敗: ";
constexpr std::string_view kKeyGenerationFailed = "P-256 鍵生成失敗: ";
constexpr std::string_view kPublicKeyFailed = "公開鍵計算失敗: ";
constexpr std::string_view kEcdhFailed = "ECDH 共有鍵計算失敗: ";
constexpr std::string_view kPinEncryptionFailed = "PIN 暗号化失敗: ";
constexpr std::string_view kTokenUnreadable = "PIN トークン解析失敗: ";
constexpr std::string_view kTokenDecryptionFailed = "PIN トークン復号失敗: ";

constexpr std::string_view kNoPublicKey = "鍵交換レスポンスに公開鍵がありません。";
constexpr std::string_view kNoEncryptedToken = "暗号化PINトークンの取得に失敗しました。";

// These replies are read as any CBOR: deep, and with repeated keys.
constexpr cbor::ReadOptions kLenientReply{.max_depth = 256, .allow_duplicate_keys = true};

Result<cbor::Value> read_reply(std::span<const std::uint8_t> reply, std::string_view unreadable) {
  auto decoded = cbor::decode(reply, kLenientReply);
  if (!decoded) return with_prefix(unreadable, decoded.failure());
  return decoded;
}

// Every keyAgreement map is searched; a later x or y replaces an earlier one.
Result<EcPoint> key_point(const cbor::Value& reply) {
  std::optional<cbor::Bytes> x;
  std::optional<cbor::Bytes> y;
  if (!reply.as_map()) return fail(std::string(kNoPublicKey));
  for (const auto& [key, value] : *reply.as_map()) {
    if (key.as_int() != kReplyKeyAgreement || !value.as_map()) continue;
    for (const auto& [label, coordinate] : *value.as_map()) {
      if (!coordinate.as_bytes()) continue;
      if (label.as_int() == kCoseX) x = *coordinate.as_bytes();
      if (label.as_int() == kCoseY) y = *coordinate.as_bytes();
    }
  }
  EcPoint point;
  if (!x || !y || x->size() != point.x.size() || y->size() != point.y.size()) return fail(std::string(kNoPublicKey));
  std::copy(x->begin(), x->end(), point.x.begin());
  std::copy(y->begin(), y->end(), point.y.begin());
  return point;
}

Result<EphemeralKey> platform_key() {
  auto key = EphemeralKey::generate_private_key();
  if (!key) return with_prefix(kKeyGenerationFailed, key.failure());
  if (auto computed = key->compute_public_point(); !computed) return with_prefix(kPublicKeyFailed, computed.failure());
  return key;
}

std::vector<std::uint8_t> get_pin_token_request(const EcPoint& platform_point, std::span<const std::uint8_t> pin_hash_enc) {
  return encode_request(kCmdClientPin, cbor::Value::map({
                                           {integer(kProtocolMember), integer(kProtocolOne)},
                                           {integer(kSubCommandMember), integer(kGetPinToken)},
                                           {integer(kKeyAgreementMember), p256_cose_key(platform_point)},
                                           {integer(kPinHashEncMember), bytes(pin_hash_enc)},
                                       }));
}

// The first byte string under key 2.
const cbor::Bytes* encrypted_token(const cbor::Value& reply) {
  if (!reply.as_map()) return nullptr;
  for (const auto& [key, value] : *reply.as_map()) {
    if (key.as_int() == kReplyToken && value.as_bytes()) return value.as_bytes();
  }
  return nullptr;
}

}  // namespace

Result<SecretBytes> pin_protocol_shared_secret(const EphemeralKey& platform, const EcPoint& key_point) {
  auto z = platform.shared_x(key_point);
  if (!z) return with_prefix(kEcdhFailed, z.failure());
  auto shared = derive_shared_secret(PinProtocolVersion::one, z->span());
  if (!shared) return with_prefix(kEcdhFailed, shared.failure());
  return shared;
}

Result<SecretBytes> get_pin_token(ctaphid::Connection& connection, std::string_view pin) {
  auto agreement_reply = send_request(connection, kGetKeyAgreementRequest);
  if (!agreement_reply) return agreement_reply.failure();
  auto agreement = read_reply(*agreement_reply, kKeyAgreementUnreadable);
  if (!agreement) return agreement.failure();
  auto point = key_point(*agreement);
  if (!point) return point.failure();

  auto platform = platform_key();
  if (!platform) return platform.failure();
  auto shared = pin_protocol_shared_secret(*platform, *point);
  if (!shared) return shared.failure();
  auto hashed = pin_hash(pin);
  if (!hashed) return with_prefix(kPinEncryptionFailed, hashed.failure());
  auto pin_hash_enc = encrypt(PinProtocolVersion::one, *shared, hashed->span());
  if (!pin_hash_enc) return with_prefix(kPinEncryptionFailed, pin_hash_enc.failure());

  auto token_reply = send_request(connection, get_pin_token_request(platform->public_point(), *pin_hash_enc));
  if (!token_reply) return token_reply.failure();
  auto token_map = read_reply(*token_reply, kTokenUnreadable);
  if (!token_map) return token_map.failure();
  const cbor::Bytes* encrypted = encrypted_token(*token_map);
  if (!encrypted) return fail(std::string(kNoEncryptedToken));
  auto token = decrypt(PinProtocolVersion::one, *shared, *encrypted);
  if (!token) return with_prefix(kTokenDecryptionFailed, token.failure());
  return token;
}

}  // namespace qvd::ctap2
