// Fuzzes the checks of a new credential as a key's makeCredential reply carries it: the COSE
// public key, the attestation statement, and the statement's signature checked with the
// certificate's key or the credential's own.
//
// Input: two CBOR items, the COSE key first, then the attestation statement; the rest is the
// signed data. A key that reads as ES256 or EdDSA carries the raw key of its size and, unless
// OpenSSL refuses the key (a point off the curve), a PEM text; one of another type neither. No
// signature means nothing verified, no certificate no subject; a key of a known type always
// gives a verdict on a signature, a key of another type none.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "fuzz_check.hpp"
#include "qvd/cbor/reader.hpp"
#include "webauthn/attestation_check.hpp"
#include "webauthn/credential_public_key.hpp"
#include "webauthn/signature_check.hpp"

namespace {

using qvd::webauthn::CredentialPublicKey;

void check_key(const CredentialPublicKey& key) {
  if (key.type == "ES256") {
    FUZZ_CHECK(key.alg == qvd::webauthn::kCoseEs256 && key.raw.size() == 65 && key.raw[0] == 0x04);
  } else if (key.type == "EdDSA") {
    FUZZ_CHECK(key.alg == qvd::webauthn::kCoseEdDsa && key.raw.size() == 32);
  } else {
    FUZZ_CHECK(key.type == "Unknown" && key.alg == 0 && key.raw.empty() && key.pem.empty());
    return;
  }
  // A point off the curve (or a key OpenSSL refuses) has no PEM text.
  if (key.pem.empty()) return;
  FUZZ_CHECK(key.pem.starts_with("-----BEGIN PUBLIC KEY-----"));
  FUZZ_CHECK(key.pem.find("-----END PUBLIC KEY-----") != std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::span<const std::uint8_t> input(data, size);
  const auto key_item = qvd::cbor::decode_first(input);
  if (!key_item) return 0;
  input = input.subspan(key_item->size);
  const auto statement_item = qvd::cbor::decode_first(input);
  if (!statement_item) return 0;
  const std::span<const std::uint8_t> signed_data = input.subspan(statement_item->size);

  const CredentialPublicKey key = qvd::webauthn::read_credential_public_key(key_item->value);
  check_key(key);
  const auto statement = qvd::webauthn::read_attestation_statement(statement_item->value);
  const auto check = qvd::webauthn::describe_attestation_certificate(statement, key, signed_data);
  if (statement.signature.empty()) FUZZ_CHECK(!check.verified.has_value());
  if (statement.x5c.empty()) FUZZ_CHECK(!check.subject.has_value());

  const auto own = qvd::webauthn::verify_signature(key.alg, key.raw, signed_data, statement.signature);
  FUZZ_CHECK(own.has_value() == (key.type != "Unknown"));
  return 0;
}
