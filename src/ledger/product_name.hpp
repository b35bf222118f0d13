#pragma once
// The model name a new or re-registered record keeps: the metadata's description of the key's
// model when the metadata knows it, else the key's USB product name.

#include <string>

#include "device/readers/device_info.hpp"
#include "mds/service.hpp"

namespace zo::ledger {

std::string resolve_product_name(mds::MdsService& metadata, const device::DeviceInfoDto& info);

}  // namespace zo::ledger
