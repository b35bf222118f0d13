#pragma once
// The fingerprint requests that answer at once: the sensor's properties, the enrolled
// fingerprints, naming one and removing one. Each opens the selected key, runs bio enrollment
// under the command the key's versions choose and, where the first command fails, once more
// under the other (never after a PIN refusal), and releases the key. The enrolment, which
// reports progress, is bio_enroll.hpp.

#include <string>
#include <vector>

#include "fido/sessions.hpp"
#include "qvd/fingerprints.hpp"
#include "qvd/result.hpp"
#include "qvd/secret.hpp"
#include "qvd/service.hpp"

namespace qvd::fido {

Result<BioSensorInfoDto> get_bio_sensor_info(DeviceService& service);
// Nothing enrolled is an empty list; unnamed fingerprints are named by their position.
Result<std::vector<FingerprintEntryDto>> list_fingerprints(DeviceService& service, const SecretText& pin,
                                                           const ExpectedKey& expected = std::nullopt);
// The template id is hexadecimal; a bad one is refused before the key is opened. A key whose
// sensor says it keeps no names is not asked.
Result<void> set_fingerprint_name(DeviceService& service, const std::string& template_id, const std::string& name,
                                  const SecretText& pin);
Result<void> remove_fingerprint(DeviceService& service, const std::string& template_id, const SecretText& pin);

}  // namespace qvd::fido
