#pragma once
// authenticatorReset (0x07): a key takes it only within 10 seconds of power-up (later:
// CTAP2_ERR_NOT_ALLOWED) and only with a touch. While it waits the key sends UPNEEDED
// keep-alives; the touch wipes the key, a denial answers CTAP2_ERR_OPERATION_DENIED, the key's
// touch time-out CTAP2_ERR_USER_ACTION_TIMEOUT and a CTAPHID_CANCEL CTAP2_ERR_KEEPALIVE_CANCEL,
// each of those leaving the key as it was.
//
// Wiping gives the key its factory state (factory_state: no PIN, no credentials, settings at
// their defaults, fresh secrets, so credential ids and U2F key handles made before no longer
// open) and ends what its RAM held for PINs: the token and the key agreement key.

#include <chrono>
#include <span>

#include "softkey/authenticator.hpp"
#include "softkey/ctap_commands.hpp"

namespace softkey {

inline constexpr std::chrono::seconds kResetWindow{10};

CtapAnswer factory_reset(Authenticator& key, qvd::Clock::duration since_power_up);

}  // namespace softkey
