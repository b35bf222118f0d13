#pragma once
// The fingerprints a key with a sensor stores, as bio enrollment reports them.

#include <cstdint>
#include <string>

#include "qvd/json.hpp"

namespace qvd {

struct BioSensorInfoDto {
  std::string fingerprint_kind;  // "touch", "swipe" or "unknown"
  std::uint32_t max_capture_samples = 0;
  std::uint32_t max_name_length = 0;  // 0: the key keeps no names
  bool operator==(const BioSensorInfoDto&) const = default;
};

// The template id as lower-case hexadecimal; the name is valid UTF-8.
struct FingerprintEntryDto {
  std::string template_id;
  std::string friendly_name;
  bool operator==(const FingerprintEntryDto&) const = default;
};

Json to_json(const BioSensorInfoDto& info);
Json to_json(const FingerprintEntryDto& entry);

}  // namespace qvd
