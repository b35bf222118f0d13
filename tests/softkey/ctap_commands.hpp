#pragma once
// The key's CTAP2 command table: CTAPHID_CBOR messages are dispatched on their first byte to the
// handler registered for it, and every request is logged for the tests to read.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "qvd/cbor/value.hpp"
#include "softkey/ctap_status.hpp"

namespace softkey {

struct CtapRequest {
  std::uint8_t command = 0;
  std::vector<std::uint8_t> parameters;  // the CBOR after the command byte, as received
  // The parameters as the key read them; std::nullopt when there are none or they are not CBOR.
  std::optional<qvd::cbor::Value> decoded() const;
  bool operator==(const CtapRequest&) const = default;
};

class CtapCommands {
 public:
  // Takes the request's parameters; returns the reply message, status byte first.
  using Handler = std::function<std::vector<std::uint8_t>(std::span<const std::uint8_t> parameters)>;

  void set(std::uint8_t command, Handler handler);
  // The reply to one CTAPHID_CBOR message.
  std::vector<std::uint8_t> respond(std::span<const std::uint8_t> message);
  const std::vector<CtapRequest>& log() const { return log_; }

 private:
  std::map<std::uint8_t, Handler> handlers_;
  std::vector<CtapRequest> log_;
};

}  // namespace softkey
