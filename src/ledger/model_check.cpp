/*
 * Compares two AAGUIDs in normalised form.
 */
#include "ledger/model_check.hpp"

#include "qvd/aaguid.hpp"

namespace zo::ledger {

bool aaguids_differ(std::string_view record_aaguid, std::string_view key_aaguid) {
  const auto record_model = qvd::strip_aaguid_dashes(record_aaguid);
  const auto key_model = qvd::strip_aaguid_dashes(key_aaguid);
  // A side without a value ends the test before either optional is dereferenced.
  return record_model && key_model && *record_model != *key_model;
}

}  // namespace zo::ledger
