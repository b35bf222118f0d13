#include "health/client_data.hpp"

#include <algorithm>

namespace qvd::health {

Result<fido::Challenge> fresh_client_data() {
  fido::Challenge client_data{};
  for (auto half = client_data.begin(); half != client_data.end(); half += sizeof(fido::Uuid)) {
    auto uuid = fido::fresh_uuid();
    if (!uuid) return uuid.failure();
    std::copy(uuid->begin(), uuid->end(), half);
  }
  return client_data;
}

}  // namespace qvd::health
