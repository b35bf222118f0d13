#include "console/keepalive_event.hpp"

#include "console/console_texts.hpp"
#include "ctap2/status.hpp"
#include "fido/emit_event.hpp"
#include "fido/failure_rules.hpp"

namespace qvd::console {
namespace {

constexpr std::uint8_t kProcessing = 1;
constexpr std::uint8_t kUserPresenceNeeded = 2;

}  // namespace

std::string keepalive_message(std::uint8_t status) {
  if (status == kProcessing) return std::string(kKeepaliveProcessing);
  if (status == kUserPresenceNeeded) return std::string(kKeepaliveUserPresence);
  return fido::fill_slots(kKeepaliveOther, {ctap2::status_hex(status)});
}

void emit_ctap_keepalive(const EventSink& sink, std::uint8_t status, std::string_view message) {
  Json payload = Json::object();
  payload["status"] = status;
  payload["message"] = message;
  fido::emit_event(sink, kCtapKeepaliveEvent, std::move(payload));
}

}  // namespace qvd::console
