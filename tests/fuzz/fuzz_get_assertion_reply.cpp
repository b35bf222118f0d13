// Fuzzes the getAssertion reply decoder and the decryption of hmac-secret outputs.
//
// Input: the first byte chooses the PIN/UV auth protocol the outputs are decrypted under (its
// low bit) and the number of salts (its second bit: one or two); the rest is the reply a key
// sends after the status byte. A reply that reads must agree with its flags; its hmac-secret
// output, decrypted under a fixed shared secret, is either nothing or exactly 32 bytes per salt.

#include <cstddef>
#include <cstdint>
#include <span>

#include "ctap2/client_pin.hpp"
#include "ctap2/get_assertion_reply.hpp"
#include "ctap2/hmac_secret.hpp"
#include "fuzz_check.hpp"

namespace {

using qvd::ctap2::PinProtocolVersion;

qvd::ctap2::SharedSecret fixed_secret(PinProtocolVersion protocol) {
  const std::size_t size = protocol == PinProtocolVersion::one ? 32 : 64;
  qvd::ctap2::SecretBytes secret(size);
  for (std::size_t i = 0; i < size; ++i) secret.data()[i] = static_cast<std::uint8_t>(i);
  return {.protocol = protocol, .secret = std::move(secret)};
}

void check_assertion(const qvd::ctap2::Assertion& assertion, PinProtocolVersion protocol, std::size_t salts) {
  const qvd::ctap2::AuthenticatorData& data = assertion.auth_data;
  FUZZ_CHECK(data.bytes.size() >= 37);
  FUZZ_CHECK(data.attested_credential.has_value() == ((data.flags & qvd::ctap2::kFlagAttestedCredential) != 0));
  FUZZ_CHECK(data.extensions.has_value() == ((data.flags & qvd::ctap2::kFlagExtensions) != 0));
  FUZZ_CHECK(assertion.hmac_secret_outputs.empty());

  const auto outputs = qvd::ctap2::hmac_secret_outputs(fixed_secret(protocol), data.extension("hmac-secret"), salts);
  FUZZ_CHECK(outputs.empty() || outputs.size() == salts);
  for (const auto& output : outputs) FUZZ_CHECK(output.size() == qvd::ctap2::kHmacSecretSize);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const PinProtocolVersion protocol = (data[0] & 0x01) ? PinProtocolVersion::two : PinProtocolVersion::one;
  const std::size_t salts = (data[0] & 0x02) ? 2 : 1;
  const auto assertion = qvd::ctap2::parse_get_assertion_reply(std::span(data + 1, size - 1));
  if (assertion) check_assertion(*assertion, protocol, salts);
  return 0;
}
