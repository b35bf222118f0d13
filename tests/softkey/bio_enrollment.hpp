#pragma once
// authenticatorBioEnrollment, answered alike on the standard command (0x09) and the prototype
// command (0x40), each only when the key is configured to take it: getModality and
// getFingerprintSensorInfo without authentication; enrollBegin, enrollCaptureNextSample,
// enumerateEnrollments, setFriendlyName and removeEnrollment with a pinUvAuthParam over
// fingerprint (0x01) || subCommand || subCommandParams (the parameter bytes as received);
// cancelCurrentEnrollment without.
//
// The standard command wants a token with the bio-enrollment permission (be); the prototype,
// older than permissions, takes any token of the key, getPinToken's included.
//
// A capture takes what the sensor's script says (fingerprint_sensor.hpp): a finger read after a
// while, the reply waiting that long with keep-alives UPNEEDED, or nobody touching the sensor,
// answered CTAP2_ERR_USER_ACTION_TIMEOUT once timeoutMilliseconds (30 s when not given) have
// passed. A good sample counts towards the template, which is stored, without a name, when no
// samples remain; rejected samples count for nothing. enumerateEnrollments with nothing enrolled
// answers the status the sensor's shape names (0x2C or 0x2E); setFriendlyName with a name longer
// than maxTemplateFriendlyName bytes answers CTAP1_ERR_INVALID_LENGTH; an unknown template id
// CTAP2_ERR_INVALID_OPTION.

#include <cstdint>
#include <span>
#include <vector>

#include "softkey/authenticator.hpp"

namespace softkey {

std::vector<std::uint8_t> bio_enrollment(Authenticator& key, std::uint8_t command,
                                         std::span<const std::uint8_t> parameters);

}  // namespace softkey
