#include "softkey/factory_reset.hpp"

#include <vector>

#include "softkey/ctap_reply.hpp"

namespace softkey {
namespace {

std::vector<std::uint8_t> wipe(Authenticator& key) {
  key.stored = factory_state(key.stored.attestation_key, key.stored.attestation_certificate);
  key.ram.token.reset();
  key.ram.enumeration.reset();
  key.ram.key_agreement = EcKey::generate();
  return ok_reply();
}

}  // namespace

CtapAnswer factory_reset(Authenticator& key, qvd::Clock::duration since_power_up) {
  if (since_power_up > kResetWindow) return status_reply(kCtap2ErrNotAllowed);
  return TouchWait{[&key] { return wipe(key); }};
}

}  // namespace softkey
