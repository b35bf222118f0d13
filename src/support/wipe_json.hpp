#pragma once
// JSON from the page can carry a PIN or a password in any string; what holds such JSON wipes
// it before letting it go.

#include "qvd/json.hpp"

namespace zo::support {

// Overwrites the text of every string value in `value`, at any depth, with zero bytes (member
// names are left as they are). Works without recursion.
void wipe_strings(qvd::Json& value);

}  // namespace zo::support
