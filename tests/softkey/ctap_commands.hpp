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

// What a handler answers: its reply at once, or a wait for the user's touch. While the key waits
// it sends keep-alives (UPNEEDED); a touch makes the reply with `on_touch`, no touch within the
// key's wait gets `timeout_status`, and CTAPHID_CANCEL ends the wait with
// CTAP2_ERR_KEEPALIVE_CANCEL and nothing of `on_touch` done.
struct CtapAnswer {
  using AfterTouch = std::function<std::vector<std::uint8_t>()>;

  CtapAnswer(std::vector<std::uint8_t> reply_now) : reply(std::move(reply_now)) {}
  static CtapAnswer after_touch(AfterTouch then, std::uint8_t timeout_status) {
    CtapAnswer answer({});
    answer.on_touch = std::move(then);
    answer.timeout_status = timeout_status;
    return answer;
  }

  std::vector<std::uint8_t> reply;
  AfterTouch on_touch;
  std::uint8_t timeout_status = 0;
};

struct CtapRequest {
  std::uint8_t command = 0;
  std::vector<std::uint8_t> parameters;  // the CBOR after the command byte, as received
  // The parameters as the key read them; std::nullopt when there are none or they are not CBOR.
  std::optional<qvd::cbor::Value> decoded() const;
  bool operator==(const CtapRequest&) const = default;
};

class CtapCommands {
 public:
  // Takes the request's parameters; answers the reply message (status byte first), or a wait.
  using Handler = std::function<CtapAnswer(std::span<const std::uint8_t> parameters)>;

  void set(std::uint8_t command, Handler handler);
  // The answer to one CTAPHID_CBOR message.
  CtapAnswer respond(std::span<const std::uint8_t> message);
  const std::vector<CtapRequest>& log() const { return log_; }

 private:
  std::map<std::uint8_t, Handler> handlers_;
  std::vector<CtapRequest> log_;
};

}  // namespace softkey
