#pragma once
// Replies of CTAP2 handlers: the status byte, then on success the response map, canonically
// encoded as keys send it.

#include <cstdint>
#include <vector>

#include "qvd/cbor/value.hpp"
#include "qvd/cbor/writer.hpp"
#include "softkey/ctap_status.hpp"

namespace softkey {

inline std::vector<std::uint8_t> status_reply(std::uint8_t status) { return {status}; }

inline std::vector<std::uint8_t> ok_reply(const qvd::cbor::Value& response) {
  std::vector<std::uint8_t> reply{kCtap2Ok};
  const auto encoded = qvd::cbor::encode(response);
  reply.insert(reply.end(), encoded.begin(), encoded.end());
  return reply;
}

inline std::vector<std::uint8_t> ok_reply() { return {kCtap2Ok}; }

}  // namespace softkey
