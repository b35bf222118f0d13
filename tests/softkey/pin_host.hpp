#pragma once
// For the key's own tests: the platform's side of authenticatorClientPIN under PIN/UV auth
// protocol 1 or 2, written for the tests from the protocols' definitions (only the hash, MAC,
// cipher and curve primitives are shared with the key).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "softkey/ctap_host.hpp"
#include "softkey/key_crypto.hpp"

namespace softkey::host {

class PlatformPin {
 public:
  PlatformPin(CtapHost& host, std::uint8_t protocol) : host_(host), protocol_(protocol) {}

  std::uint8_t protocol() const { return protocol_; }

  // getKeyAgreement and ECDH with a fresh platform key; the status of getKeyAgreement, or 0xFE
  // when its reply held no usable key.
  std::uint8_t agree() {
    const CtapReply reply = host_.send(0x06, int_map({{1, integer(protocol_)}, {2, integer(0x02)}}));
    if (reply.status != 0) return reply.status;
    const auto key_agreement = reply.member(1);
    const auto authenticator_key = ec_key_from_cose(key_agreement);
    if (!authenticator_key || key_agreement.find(3) == nullptr || key_agreement.find(3)->as_int() != -25) return 0xFE;
    platform_key_ = EcKey::generate();
    const auto z = platform_key_->shared_x(*authenticator_key);
    if (!z) return 0xFE;
    if (protocol_ == 1) {
      shared_ = sha256(*z);
    } else {
      shared_ = hkdf_sha256(*z, "CTAP2 HMAC key");
      const Bytes aes = hkdf_sha256(*z, "CTAP2 AES key");
      shared_.insert(shared_.end(), aes.begin(), aes.end());
    }
    return 0;
  }

  Bytes encrypt(std::span<const std::uint8_t> plaintext) const {
    if (protocol_ == 1) return aes256_cbc_encrypt(shared_, Bytes(16, 0), plaintext).value_or(Bytes{});
    const Bytes iv = random_bytes(16);
    Bytes out = iv;
    const Bytes ciphertext = aes256_cbc_encrypt(std::span(shared_).subspan(32), iv, plaintext).value_or(Bytes{});
    out.insert(out.end(), ciphertext.begin(), ciphertext.end());
    return out;
  }

  std::optional<Bytes> decrypt(std::span<const std::uint8_t> ciphertext) const {
    if (protocol_ == 1) return aes256_cbc_decrypt(shared_, Bytes(16, 0), ciphertext);
    if (ciphertext.size() < 16) return std::nullopt;
    return aes256_cbc_decrypt(std::span(shared_).subspan(32), ciphertext.first(16), ciphertext.subspan(16));
  }

  Bytes authenticate(std::span<const std::uint8_t> key, std::span<const std::uint8_t> message) const {
    Bytes mac = hmac_sha256(key.first(std::min<std::size_t>(key.size(), 32)), message);
    if (protocol_ == 1) mac.resize(16);
    return mac;
  }

  const Bytes& shared_secret() const { return shared_; }
  // The platform's key agreement key of the last agree(), as requests carry it.
  qvd::cbor::Value key_agreement() const { return platform_cose(); }

  CtapReply set_pin(std::string_view pin) { return set_padded_pin(padded(pin)); }

  // setPIN with a padded PIN block of any size, for the key's length rules.
  CtapReply set_padded_pin(const Bytes& padded_pin) {
    if (const auto status = agree()) return {status, {}};
    const Bytes new_pin_enc = encrypt(padded_pin);
    return host_.send(0x06, int_map({{1, integer(protocol_)},
                                     {2, integer(0x03)},
                                     {3, platform_cose()},
                                     {4, bytes(authenticate(shared_, new_pin_enc))},
                                     {5, bytes(new_pin_enc)}}));
  }

  CtapReply change_pin(std::string_view current, std::string_view next) {
    if (const auto status = agree()) return {status, {}};
    const Bytes new_pin_enc = encrypt(padded(next));
    const Bytes pin_hash_enc = encrypt(pin_hash(current));
    Bytes message = new_pin_enc;
    message.insert(message.end(), pin_hash_enc.begin(), pin_hash_enc.end());
    return host_.send(0x06, int_map({{1, integer(protocol_)},
                                     {2, integer(0x04)},
                                     {3, platform_cose()},
                                     {4, bytes(authenticate(shared_, message))},
                                     {5, bytes(new_pin_enc)},
                                     {6, bytes(pin_hash_enc)}}));
  }

  // getPinToken without permissions, or getPinUvAuthTokenUsingPinWithPermissions with them.
  CtapReply pin_token(std::string_view pin, std::optional<std::uint8_t> permissions = std::nullopt,
                      std::optional<std::string> rp_id = std::nullopt) {
    if (const auto status = agree()) return {status, {}};
    return pin_token_with_current_agreement(pin, permissions, std::move(rp_id));
  }

  // The same without a new key agreement first, as a platform that keeps its shared secret does.
  CtapReply pin_token_with_current_agreement(std::string_view pin,
                                             std::optional<std::uint8_t> permissions = std::nullopt,
                                             std::optional<std::string> rp_id = std::nullopt) {
    qvd::cbor::Map request{{integer(1), integer(protocol_)},
                           {integer(2), integer(permissions ? 0x09 : 0x05)},
                           {integer(3), platform_cose()},
                           {integer(6), bytes(encrypt(pin_hash(pin)))}};
    if (permissions) request.emplace_back(integer(9), integer(*permissions));
    if (rp_id) request.emplace_back(integer(10), qvd::cbor::Value::text(*rp_id));
    return host_.send(0x06, qvd::cbor::Value::map(std::move(request)));
  }

  // getPinUvAuthTokenUsingUvWithPermissions.
  CtapReply uv_token(std::uint8_t permissions, std::optional<std::string> rp_id = std::nullopt) {
    if (const auto status = agree()) return {status, {}};
    qvd::cbor::Map request{{integer(1), integer(protocol_)},
                           {integer(2), integer(0x06)},
                           {integer(3), platform_cose()},
                           {integer(9), integer(permissions)}};
    if (rp_id) request.emplace_back(integer(10), qvd::cbor::Value::text(*rp_id));
    return host_.send(0x06, qvd::cbor::Value::map(std::move(request)));
  }

  // The token in a successful token reply; std::nullopt when it does not decrypt to 32 bytes.
  std::optional<Bytes> token_of(const CtapReply& reply) const {
    if (reply.status != 0) return std::nullopt;
    const auto encrypted = reply.member(2);
    if (encrypted.as_bytes() == nullptr) return std::nullopt;
    auto token = decrypt(*encrypted.as_bytes());
    if (!token || token->size() != 32) return std::nullopt;
    return token;
  }

  // A token from the PIN, or empty when the key refused.
  Bytes token(std::string_view pin, std::optional<std::uint8_t> permissions = std::nullopt,
              std::optional<std::string> rp_id = std::nullopt) {
    return token_of(pin_token(pin, permissions, std::move(rp_id))).value_or(Bytes{});
  }

  static Bytes padded(std::string_view pin) {
    Bytes block(pin.begin(), pin.end());
    block.resize(std::max<std::size_t>(64, block.size()), 0);
    return block;
  }

 private:
  static qvd::cbor::Value integer(std::int64_t value) { return qvd::cbor::Value::integer(value); }
  static qvd::cbor::Value bytes(const Bytes& value) { return qvd::cbor::Value::bytes(value); }
  static Bytes pin_hash(std::string_view pin) {
    Bytes hash = sha256(bytes_of(pin));
    hash.resize(16);
    return hash;
  }
  qvd::cbor::Value platform_cose() const { return platform_key_->cose_key(-25); }

  CtapHost& host_;
  std::uint8_t protocol_;
  std::optional<EcKey> platform_key_;
  Bytes shared_;
};

}  // namespace softkey::host
