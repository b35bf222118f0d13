#include "health/client_data.hpp"

#include "fido/challenge.hpp"

namespace qvd::health {

Result<std::vector<std::uint8_t>> fresh_client_data() {
  std::vector<std::uint8_t> client_data;
  for (int half = 0; half < 2; ++half) {
    auto uuid = fido::fresh_uuid();
    if (!uuid) return uuid.failure();
    client_data.insert(client_data.end(), uuid->begin(), uuid->end());
  }
  return client_data;
}

}  // namespace qvd::health
