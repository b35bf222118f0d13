/*
 * Writes the sensor and fingerprint records as JSON objects with camelCase keys, copying each
 * value unchanged, so defaults must be filled in beforehand.
 */
#include "qvd/fingerprints.hpp"

namespace qvd {

Json to_json(const BioSensorInfoDto& info) {
  Json out = Json::object();
  out["fingerprintKind"] = info.fingerprint_kind;
  out["maxCaptureSamples"] = info.max_capture_samples;
  out["maxNameLength"] = info.max_name_length;
  return out;
}

Json to_json(const FingerprintEntryDto& entry) {
  Json out = Json::object();
  out["templateId"] = entry.template_id;
  out["friendlyName"] = entry.friendly_name;
  return out;
}

}  // namespace qvd
