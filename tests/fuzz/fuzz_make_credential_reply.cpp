// Fuzzes the makeCredential reply decoder with the bytes a key sends after the status byte.
// A reply that reads must hold together: the attested credential is there and announced by its
// flag, its id sits where authenticator data puts it, the COSE key's bytes decode to the key
// that was read, and extensions are there exactly when their flag says so.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "ctap2/make_credential_reply.hpp"
#include "fuzz_check.hpp"
#include "qvd/cbor/reader.hpp"

namespace {

// rpIdHash, flags, counter, AAGUID, the id's length.
constexpr std::size_t kCredentialIdOffset = 32 + 1 + 4 + 16 + 2;

void check_reply(const qvd::ctap2::MakeCredentialReply& reply) {
  const qvd::ctap2::AuthenticatorData& data = reply.auth_data;
  FUZZ_CHECK(data.attested_credential.has_value());
  FUZZ_CHECK((data.flags & qvd::ctap2::kFlagAttestedCredential) != 0);
  FUZZ_CHECK(data.extensions.has_value() == ((data.flags & qvd::ctap2::kFlagExtensions) != 0));
  FUZZ_CHECK(!data.extensions || data.extensions->as_map());
  FUZZ_CHECK(reply.att_stmt.as_map());

  const qvd::ctap2::AttestedCredential& credential = reply.credential();
  const std::size_t id_end = kCredentialIdOffset + credential.credential_id.size();
  FUZZ_CHECK(id_end + credential.public_key_bytes.size() <= data.bytes.size());
  FUZZ_CHECK(std::equal(credential.credential_id.begin(), credential.credential_id.end(),
                        data.bytes.begin() + kCredentialIdOffset));
  const auto key = qvd::cbor::decode(credential.public_key_bytes);
  FUZZ_CHECK(key.ok() && *key == credential.public_key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto reply = qvd::ctap2::parse_make_credential_reply(std::span(data, size));
  if (reply) check_reply(*reply);
  return 0;
}
