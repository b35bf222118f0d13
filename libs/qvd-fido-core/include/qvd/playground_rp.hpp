#pragma once
// The relying party the playground registers and authenticates under. A setting of the build; the
// page shows it beside the playground's form and reads it from here.

#include <string_view>

namespace qvd {

std::string_view playground_rp_id();

}  // namespace qvd
