#include "softkey/ctap_commands.hpp"

#include <utility>

#include "softkey/request_cbor.hpp"

namespace softkey {

std::optional<qvd::cbor::Value> CtapRequest::decoded() const {
  if (parameters.empty()) return std::nullopt;
  return read_cbor(parameters);
}

void CtapCommands::set(std::uint8_t command, Handler handler) { handlers_[command] = std::move(handler); }

CtapCommands::Handler CtapCommands::handler(std::uint8_t command) const {
  const auto found = handlers_.find(command);
  return found == handlers_.end() ? Handler() : found->second;
}

CtapAnswer CtapCommands::respond(std::span<const std::uint8_t> message) {
  if (message.empty()) return std::vector<std::uint8_t>{kCtap1ErrInvalidLength};
  const std::uint8_t command = message.front();
  const auto parameters = message.subspan(1);
  log_.push_back({command, std::vector<std::uint8_t>(parameters.begin(), parameters.end())});
  const auto handler = handlers_.find(command);
  if (handler == handlers_.end()) return std::vector<std::uint8_t>{kCtap1ErrInvalidCommand};
  return handler->second(parameters);
}

}  // namespace softkey
