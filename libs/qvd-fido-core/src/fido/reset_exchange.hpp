#pragma once
// authenticatorReset sent to the one connected key over the reset's own CTAPHID channel, under
// the device lock from start to end: the plain reset and the wizard's last step.
//
// The key answers only once touched. Between reads of 100 ms the exchange looks at `cancel`;
// 300 reads without an answer are a touch time-out. A key still waiting then would wipe itself
// at a later touch while we report the reset as not done, so a cancelled or timed-out exchange
// sends CTAPHID_CANCEL and reads the key's final status: a reset the key completed meanwhile is
// a success, anything else keeps the cancel or time-out text.

#include <stop_token>

#include "qvd/result.hpp"
#include "qvd/service.hpp"

namespace qvd::fido {

Result<void> reset_authenticator(DeviceService& service, const std::stop_token& cancel);

}  // namespace qvd::fido
