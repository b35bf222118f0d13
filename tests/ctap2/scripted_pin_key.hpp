#pragma once
// The clientPIN side of a key, played on a software key's command table: it answers
// getKeyAgreement with its own P-256 point under either protocol, checks the PIN hash getPinToken
// is sent under protocol one and hands out a token of the length a test chooses, so the test
// knows the token a request must be authenticated with. A test's own getAssertion handler derives
// the hmac-secret shared secret with it. Replies can be swapped for broken ones.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "ctap2/client_pin.hpp"
#include "ctap2/cose_key.hpp"
#include "ctap2/ecdh_p256.hpp"
#include "ctap2/pin_protocol.hpp"
#include "qvd/cbor/reader.hpp"
#include "softkey/ctap_reply.hpp"
#include "softkey/soft_key.hpp"

namespace ctap2_test {

class ScriptedPinKey {
 public:
  using Reply = std::vector<std::uint8_t>;

  ScriptedPinKey(softkey::SoftKey& key, std::string pin, std::vector<std::uint8_t> token)
      : pin_(std::move(pin)), token_(std::move(token)) {
    key.ctap().set(0x06, [this](std::span<const std::uint8_t> parameters) { return answer(parameters); });
  }

  // Replies sent instead of the key's own.
  std::optional<Reply> key_agreement_reply;
  std::optional<Reply> token_reply;

  const std::vector<std::uint8_t>& token() const { return token_; }

  // The secret shared with the platform that sent `platform_key`.
  qvd::ctap2::SecretBytes shared_secret(const qvd::cbor::Value& platform_key,
                                        qvd::ctap2::PinProtocolVersion protocol) const {
    auto z = key_.shared_x(qvd::ctap2::read_p256_cose_key(platform_key).value());
    return qvd::ctap2::derive_shared_secret(protocol, z->span()).value();
  }

  qvd::cbor::Value own_key_agreement() const { return qvd::ctap2::p256_cose_key(key_.public_point()); }

 private:
  Reply answer(std::span<const std::uint8_t> parameters) {
    auto request = qvd::cbor::decode(parameters);
    if (!request || !request->find(2)) return softkey::status_reply(softkey::kCtap2ErrInvalidCbor);
    if (request->find(2)->as_int() == 2) {
      if (key_agreement_reply) return *key_agreement_reply;
      return softkey::ok_reply(qvd::cbor::Value::map({{qvd::cbor::Value::integer(1), own_key_agreement()}}));
    }
    if (token_reply) return *token_reply;
    return answer_token(*request);
  }

  Reply answer_token(const qvd::cbor::Value& request) {
    const auto shared = shared_secret(*request.find(3), qvd::ctap2::PinProtocolVersion::one);
    auto pin_hash = qvd::ctap2::decrypt(qvd::ctap2::PinProtocolVersion::one, shared, *request.find(6)->as_bytes());
    const qvd::ctap2::SecretBytes expected = qvd::ctap2::pin_hash(pin_).value();
    if (!std::equal(pin_hash->span().begin(), pin_hash->span().end(), expected.span().begin(), expected.span().end())) {
      return softkey::status_reply(softkey::kCtap2ErrPinInvalid);
    }
    auto encrypted = qvd::ctap2::encrypt(qvd::ctap2::PinProtocolVersion::one, shared, token_);
    return softkey::ok_reply(qvd::cbor::Value::map(
        {{qvd::cbor::Value::integer(2), qvd::cbor::Value::bytes(qvd::cbor::Bytes(encrypted->begin(), encrypted->end()))}}));
  }

  std::string pin_;
  std::vector<std::uint8_t> token_;
  qvd::ctap2::EphemeralKey key_ = qvd::ctap2::EphemeralKey::generate().value();
};

}  // namespace ctap2_test
