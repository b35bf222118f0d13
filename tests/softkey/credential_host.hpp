#pragma once
// For the key's own tests: the platform's side of makeCredential and getAssertion, written for
// the tests from the message formats (only CBOR and the crypto primitives are shared with the
// key): requests with every member a test may vary, and the authenticator data of a reply read
// apart.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qvd/cbor/reader.hpp"
#include "softkey/ctap_host.hpp"
#include "softkey/key_crypto.hpp"
#include "softkey/pin_host.hpp"
#include "softkey/signature_check.hpp"

namespace softkey::host {

inline qvd::cbor::Value descriptors(const std::vector<Bytes>& ids) {
  qvd::cbor::Array list;
  for (const Bytes& id : ids) {
    list.push_back(qvd::cbor::Value::map({{qvd::cbor::Value::text("id"), qvd::cbor::Value::bytes(id)},
                                          {qvd::cbor::Value::text("type"), qvd::cbor::Value::text("public-key")}}));
  }
  return qvd::cbor::Value::array(std::move(list));
}

inline std::optional<qvd::cbor::Value> options_map(std::optional<bool> rk, std::optional<bool> up,
                                                   std::optional<bool> uv) {
  qvd::cbor::Map options;
  for (const auto& [name, value] : {std::pair{"rk", rk}, std::pair{"up", up}, std::pair{"uv", uv}}) {
    if (value) options.emplace_back(qvd::cbor::Value::text(name), qvd::cbor::Value::boolean(*value));
  }
  if (options.empty()) return std::nullopt;
  return qvd::cbor::Value::map(std::move(options));
}

struct MakeCredentialRequest {
  Bytes client_data_hash = Bytes(32, 0xCD);
  std::string rp_id = "example.com";
  Bytes user_id = {0x01, 0x02, 0x03};
  std::string user_name = "alice";
  std::vector<std::int64_t> algorithms = {-7};
  std::vector<Bytes> exclude;
  bool hmac_secret = false;
  std::optional<bool> rk, up, uv;
  std::optional<Bytes> pin_uv_auth_param;
  std::optional<std::int64_t> pin_uv_auth_protocol;

  qvd::cbor::Value cbor() const {
    using qvd::cbor::Value;
    qvd::cbor::Array parameters;
    for (const std::int64_t algorithm : algorithms) {
      parameters.push_back(Value::map(
          {{Value::text("alg"), Value::integer(algorithm)}, {Value::text("type"), Value::text("public-key")}}));
    }
    qvd::cbor::Map map{
        {Value::integer(1), Value::bytes(client_data_hash)},
        {Value::integer(2),
         Value::map({{Value::text("id"), Value::text(rp_id)}, {Value::text("name"), Value::text("Example")}})},
        {Value::integer(3), Value::map({{Value::text("id"), Value::bytes(user_id)},
                                        {Value::text("name"), Value::text(user_name)},
                                        {Value::text("displayName"), Value::text("Display " + user_name)}})},
        {Value::integer(4), Value::array(std::move(parameters))}};
    if (!exclude.empty()) map.emplace_back(Value::integer(5), descriptors(exclude));
    if (hmac_secret)
      map.emplace_back(Value::integer(6), Value::map({{Value::text("hmac-secret"), Value::boolean(true)}}));
    if (auto options = options_map(rk, up, uv)) map.emplace_back(Value::integer(7), *options);
    if (pin_uv_auth_param) map.emplace_back(Value::integer(8), Value::bytes(*pin_uv_auth_param));
    if (pin_uv_auth_protocol) map.emplace_back(Value::integer(9), Value::integer(*pin_uv_auth_protocol));
    return Value::map(std::move(map));
  }
};

struct GetAssertionRequest {
  std::string rp_id = "example.com";
  Bytes client_data_hash = Bytes(32, 0xA5);
  std::vector<Bytes> allow;
  std::optional<qvd::cbor::Value> hmac_secret;
  std::optional<bool> rk, up, uv;
  std::optional<Bytes> pin_uv_auth_param;
  std::optional<std::int64_t> pin_uv_auth_protocol;

  qvd::cbor::Value cbor() const {
    using qvd::cbor::Value;
    qvd::cbor::Map map{{Value::integer(1), Value::text(rp_id)}, {Value::integer(2), Value::bytes(client_data_hash)}};
    if (!allow.empty()) map.emplace_back(Value::integer(3), descriptors(allow));
    if (hmac_secret) map.emplace_back(Value::integer(4), Value::map({{Value::text("hmac-secret"), *hmac_secret}}));
    if (auto options = options_map(rk, up, uv)) map.emplace_back(Value::integer(5), *options);
    if (pin_uv_auth_param) map.emplace_back(Value::integer(6), Value::bytes(*pin_uv_auth_param));
    if (pin_uv_auth_protocol) map.emplace_back(Value::integer(7), Value::integer(*pin_uv_auth_protocol));
    return Value::map(std::move(map));
  }
};

// Authenticator data read apart: rpIdHash, flags, counter, then what the flags announce.
struct AuthenticatorData {
  Bytes rp_id_hash;
  std::uint8_t flags = 0;
  std::uint32_t counter = 0;
  Bytes aaguid;
  Bytes credential_id;
  std::optional<qvd::cbor::Value> public_key;
  std::optional<qvd::cbor::Value> extensions;
};

// The length of the one CBOR item that `bytes` starts with (items are prefix-free, so only that
// length reads); 0 when none does.
inline std::size_t first_item_size(std::span<const std::uint8_t> bytes) {
  for (std::size_t size = 1; size <= bytes.size(); ++size) {
    if (qvd::cbor::decode(bytes.first(size), {.max_depth = 16})) return size;
  }
  return 0;
}

inline std::optional<AuthenticatorData> read_authenticator_data(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 37) return std::nullopt;
  AuthenticatorData data{Bytes(bytes.begin(), bytes.begin() + 32), bytes[32], 0, {}, {}, {}, {}};
  for (int i = 0; i < 4; ++i) data.counter = (data.counter << 8) | bytes[33 + i];
  std::span<const std::uint8_t> rest = bytes.subspan(37);
  if ((data.flags & 0x40) != 0) {
    if (rest.size() < 18) return std::nullopt;
    data.aaguid.assign(rest.begin(), rest.begin() + 16);
    const std::size_t id_size = (std::size_t{rest[16]} << 8) | rest[17];
    if (rest.size() < 18 + id_size) return std::nullopt;
    data.credential_id.assign(rest.begin() + 18, rest.begin() + 18 + static_cast<std::ptrdiff_t>(id_size));
    rest = rest.subspan(18 + id_size);
    const std::size_t key_size = first_item_size(rest);
    if (key_size == 0) return std::nullopt;
    data.public_key = *qvd::cbor::decode(rest.first(key_size));
    rest = rest.subspan(key_size);
  }
  if ((data.flags & 0x80) != 0) {
    auto extensions = qvd::cbor::decode(rest);
    if (!extensions) return std::nullopt;
    data.extensions = *extensions;
    rest = {};
  }
  if (!rest.empty()) return std::nullopt;
  return data;
}

// A signature by the credential whose COSE_Key is given (ES256 or EdDSA).
inline bool verify_with_cose_key(const qvd::cbor::Value& cose_key, std::span<const std::uint8_t> message,
                                 std::span<const std::uint8_t> signature) {
  const auto* algorithm = cose_key.find(3);
  const auto* x = cose_key.find(-2);
  if (algorithm == nullptr || x == nullptr || x->as_bytes() == nullptr) return false;
  if (algorithm->as_int() == -8) return verify_ed25519(*x->as_bytes(), message, signature);
  const auto* y = cose_key.find(-3);
  if (algorithm->as_int() != -7 || y == nullptr || y->as_bytes() == nullptr) return false;
  Bytes point{0x04};
  point.insert(point.end(), x->as_bytes()->begin(), x->as_bytes()->end());
  point.insert(point.end(), y->as_bytes()->begin(), y->as_bytes()->end());
  return verify_with_point(point, message, signature);
}

// The same key with getInfo option `name` set to `value` (added when not listed).
inline KeyConfig with_option(KeyConfig config, const std::string& name, bool value) {
  auto& options = *std::get<InfoShape>(config.info).options;
  const auto listed =
      std::find_if(options.begin(), options.end(), [&](const auto& entry) { return entry.first == name; });
  if (listed == options.end()) {
    options.emplace_back(name, value);
  } else {
    listed->second = value;
  }
  return config;
}

// How a request proves the user: nothing, a zero-length pinUvAuthParam, or a MAC over
// clientDataHash with a token of the PIN (of the right kind or not).
enum class Auth {
  None,
  ZeroLength,
  Token,
  TokenWithoutPermission,
  TokenForOtherRp,
  WrongMac,
  MacWithoutProtocol,
  MacUnderProtocol3,
};

struct Proof {
  std::optional<Bytes> pin_uv_auth_param;
  std::optional<std::int64_t> pin_uv_auth_protocol;
};

// The proof `auth` for a request of `permission` over `client_data_hash` to the key `config`
// describes, under the protocol a platform picks (the key's first), with a token of `pin` (from
// getPinToken on keys without permissions). std::nullopt when the key refused a token.
inline std::optional<Proof> prove(CtapHost& host, const KeyConfig& config, Auth auth, std::uint8_t permission,
                                  const Bytes& client_data_hash, std::string_view pin = "1234") {
  const InfoShape& info = std::get<InfoShape>(config.info);
  const auto protocol = static_cast<std::uint8_t>(info.pin_uv_auth_protocols->front());
  PlatformPin platform(host, protocol);
  const bool permissions = info.versions.back() == "FIDO_2_1";
  auto token = [&](std::uint8_t wanted, std::optional<std::string> rp_id) {
    return permissions ? platform.token(pin, wanted, std::move(rp_id)) : platform.token(pin);
  };
  const std::uint8_t other_permission =
      permission == kPermissionMakeCredential ? kPermissionGetAssertion : kPermissionMakeCredential;
  Bytes mac_key(32, 0x42);
  switch (auth) {
    case Auth::None:
      return Proof{};
    case Auth::ZeroLength:
      return Proof{Bytes{}, protocol};
    case Auth::Token:
      mac_key = token(permission, std::nullopt);
      break;
    case Auth::TokenWithoutPermission:
      mac_key = token(other_permission, std::nullopt);
      break;
    case Auth::TokenForOtherRp:
      mac_key = token(permission, "other.example");
      break;
    case Auth::WrongMac:
    case Auth::MacWithoutProtocol:
    case Auth::MacUnderProtocol3:
      break;
  }
  if (mac_key.empty()) return std::nullopt;
  Proof proof{platform.authenticate(mac_key, client_data_hash), protocol};
  if (auth == Auth::MacWithoutProtocol) proof.pin_uv_auth_protocol.reset();
  if (auth == Auth::MacUnderProtocol3) proof.pin_uv_auth_protocol = 3;
  return proof;
}

// A request answered at once, or after the touch it waited for.
struct Answer {
  CtapReply reply;
  bool touched = false;
};

inline Answer send_touching_if_asked(SoftKey& key, CtapHost& host, std::uint8_t command,
                                     const qvd::cbor::Value& request) {
  CtapReply reply = host.send(command, request);
  if (reply.status != 0xFF) return {std::move(reply), false};
  key.touch();
  key.run_due();
  return {host.later_reply(), true};
}

inline Bytes concatenated(std::span<const std::uint8_t> first, std::span<const std::uint8_t> second) {
  Bytes out(first.begin(), first.end());
  out.insert(out.end(), second.begin(), second.end());
  return out;
}

}  // namespace softkey::host
