#include "ctap2/authenticator_data.hpp"

#include <algorithm>
#include <string>

#include "qvd/cbor/reader.hpp"

namespace qvd::ctap2 {
namespace {

constexpr std::size_t kRpIdHashSize = 32;
constexpr std::size_t kFixedPartSize = kRpIdHashSize + 1 + 4;  // hash, flags, counter
constexpr std::size_t kAaguidSize = 16;
constexpr std::size_t kCredentialIdLengthSize = 2;

Failure malformed(const std::string& what) { return fail("authenticator data: " + what); }

std::uint32_t big_endian(std::span<const std::uint8_t> bytes) {
  std::uint32_t value = 0;
  for (const std::uint8_t byte : bytes) value = (value << 8) | byte;
  return value;
}

// Reads from the front of `rest`, leaving what follows.
Result<AttestedCredential> read_attested_credential(std::span<const std::uint8_t>& rest) {
  if (rest.size() < kAaguidSize + kCredentialIdLengthSize) return malformed("the attested credential is cut short");
  AttestedCredential credential;
  std::copy_n(rest.begin(), kAaguidSize, credential.aaguid.begin());
  const std::size_t id_length = big_endian(rest.subspan(kAaguidSize, kCredentialIdLengthSize));
  rest = rest.subspan(kAaguidSize + kCredentialIdLengthSize);
  if (rest.size() < id_length) return malformed("the credential id is cut short");
  credential.credential_id.assign(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(id_length));
  rest = rest.subspan(id_length);

  auto key = cbor::decode_first(rest);
  if (!key) return malformed("the credential public key is not CBOR: " + key.error());
  if (!key->value.as_map()) return malformed("the credential public key is not a map");
  credential.public_key_bytes.assign(rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(key->size));
  credential.public_key = std::move(key->value);
  rest = rest.subspan(key->size);
  return credential;
}

}  // namespace

const cbor::Value* AuthenticatorData::extension(std::string_view name) const {
  return extensions ? extensions->find(name) : nullptr;
}

Result<AuthenticatorData> parse_authenticator_data(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < kFixedPartSize) return malformed("shorter than 37 bytes");
  AuthenticatorData data;
  data.bytes.assign(bytes.begin(), bytes.end());
  std::copy_n(bytes.begin(), kRpIdHashSize, data.rp_id_hash.begin());
  data.flags = bytes[kRpIdHashSize];
  data.sign_count = big_endian(bytes.subspan(kRpIdHashSize + 1, 4));

  std::span<const std::uint8_t> rest = bytes.subspan(kFixedPartSize);
  if (data.flags & kFlagAttestedCredential) {
    auto credential = read_attested_credential(rest);
    if (!credential) return credential.failure();
    data.attested_credential = std::move(*credential);
  }
  if (data.flags & kFlagExtensions) {
    auto extensions = cbor::decode(rest);
    if (!extensions) return malformed("the extensions are not CBOR: " + extensions.error());
    if (!extensions->as_map()) return malformed("the extensions are not a map");
    data.extensions = std::move(*extensions);
    rest = {};
  }
  if (!rest.empty()) return malformed("bytes follow what the flags announce");
  return data;
}

}  // namespace qvd::ctap2
