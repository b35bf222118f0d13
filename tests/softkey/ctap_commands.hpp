#pragma once
// The key's CTAP2 command table: CTAPHID_CBOR messages are dispatched on their first byte to the
// handler registered for it, and every request is logged for the tests to read.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <utility>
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

// A request the key answers only once the user acts on it (SoftKey keeps the wait): a touch
// runs `on_touch`, which does the work and gives the reply; a denial, the key's touch time-out
// (answered `timeout_status`) or a CTAPHID_CANCEL ends the wait with nothing done.
struct TouchWait {
  std::function<std::vector<std::uint8_t>()> on_touch;
  std::uint8_t timeout_status = kCtap2ErrUserActionTimeout;
};

// What a handler answers: the reply message (status byte first) at once, or a wait for a touch.
struct CtapAnswer {
  CtapAnswer(std::vector<std::uint8_t> message) : reply(std::move(message)) {}  // NOLINT: most handlers answer at once
  CtapAnswer(TouchWait touch_wait) : wait(std::move(touch_wait)) {}               // NOLINT
  std::vector<std::uint8_t> reply;
  std::optional<TouchWait> wait;
};

class CtapCommands {
 public:
  // Takes the request's parameters.
  using Handler = std::function<CtapAnswer(std::span<const std::uint8_t> parameters)>;

  void set(std::uint8_t command, Handler handler);
  // The handler registered for `command` (empty when none is), so a test can wrap a faulty
  // key's behaviour around the model's own.
  Handler handler(std::uint8_t command) const;
  // The answer to one CTAPHID_CBOR message.
  CtapAnswer respond(std::span<const std::uint8_t> message);
  const std::vector<CtapRequest>& log() const { return log_; }

 private:
  std::map<std::uint8_t, Handler> handlers_;
  std::vector<CtapRequest> log_;
};

}  // namespace softkey
