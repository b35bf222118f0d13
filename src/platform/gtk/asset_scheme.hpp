#pragma once
// Serves the asset table under the program's own URI scheme ("zevrin://app/…"), registered as
// secure and CORS-enabled so that module scripts and fetches of the page's own files work.

#include <webkit2/webkit2.h>

#include "platform/asset_table.hpp"

namespace zo::platform {

// `table` must outlive the context.
void register_asset_scheme(WebKitWebContext* context, const AssetTable& table);

}  // namespace zo::platform
