#pragma once
// The client data of the health check's requests: the bytes of two fresh random version-4
// UUIDs one after the other. The key signs their SHA-256; a failing random source fails the
// step, so no request goes out with a zero or repeated value.

#include "fido/challenge.hpp"
#include "qvd/result.hpp"

namespace qvd::health {

Result<fido::Challenge> fresh_client_data();

}  // namespace qvd::health
