#pragma once
// What the fingerprint requests share: opening the key for a request that uses a PIN, and the
// retry with the other bio-enrollment command (standard or prototype) that most of them make
// when the first command fails.

#include <algorithm>
#include <cstdint>
#include <limits>

#include "ctap2/bio_enrollment.hpp"
#include "fido/sessions.hpp"
#include "qvd/result.hpp"
#include "qvd/secret.hpp"
#include "qvd/service.hpp"

namespace qvd::fido {

// Opens the selected key and runs the forced-PIN-change guard with `pin`.
Result<FidoSession> open_for_fingerprints(DeviceService& service, const SecretText& pin,
                                          const ExpectedKey& expected = std::nullopt);

// Every later request on the device goes under the other bio-enrollment command.
void switch_bio_command(ctap2::Device& device);

// The key refused the PIN (wrong, blocked, or too many wrong ones since power-up). Such a
// failure is never retried with the other command: that would send a wrong PIN twice.
bool is_pin_refusal(const Failure& failure);

// A count a key reports, as the records carry it: a key's count beyond 32 bits is taken as the
// largest they can hold.
inline std::uint32_t count_of_32_bits(std::uint64_t count) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(count, std::numeric_limits<std::uint32_t>::max()));
}

}  // namespace qvd::fido
