#pragma once
// How the fingerprint commands read the device service's replies. A reply of another shape fails
// with the reader's message, which the device client puts after "応答の読み取りに失敗しました: ".
// Members of other names are dropped.

#include <vector>

#include "qvd/fingerprints.hpp"
#include "qvd/json.hpp"
#include "qvd/result.hpp"

namespace zo::device::readers {

// Required: fingerprintKind (text), maxCaptureSamples and maxNameLength (0 to 4294967295).
qvd::Result<qvd::BioSensorInfoDto> bio_sensor_info(const qvd::Json& reply);
// Required: templateId and friendlyName (texts).
qvd::Result<qvd::FingerprintEntryDto> fingerprint_entry(const qvd::Json& reply);
// An array of entries.
qvd::Result<std::vector<qvd::FingerprintEntryDto>> fingerprint_entries(const qvd::Json& reply);

}  // namespace zo::device::readers
