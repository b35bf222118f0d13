/*
 * Chooses a key's model name by metadata lookup.
 */
#include "ledger/product_name.hpp"

#include "mds/lookup.hpp"

namespace zo::ledger {

std::string resolve_product_name(mds::MdsService& metadata, const device::DeviceInfoDto& info) {
  const auto entry = mds::lookup_mds_entry(metadata, info.aaguid);
  // An entry with an empty description counts as no entry.
  if (entry && !entry->description.empty()) return entry->description;
  return info.product_name;
}

}  // namespace zo::ledger
