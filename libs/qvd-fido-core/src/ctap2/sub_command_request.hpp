#pragma once
// The request layout credential management (0x0A, 0x41) and authenticatorConfig (0x0D) share:
// {1: subCommand, 2: subCommandParams, 3: pinUvAuthProtocol, 4: pinUvAuthParam}.

#include <cstdint>
#include <optional>
#include <vector>

#include "ctap2/client_pin.hpp"
#include "qvd/cbor/value.hpp"

namespace qvd::ctap2 {

// The subcommand and its parameters, without authentication (the getNext subcommands, and
// setMinPINLength on a key without a PIN).
cbor::Map sub_command_request(std::uint8_t sub_command, const std::optional<cbor::Value>& params);

// What a subcommand's pinUvAuthParam covers: `prefix` (what the command puts first), the
// subcommand byte and the encoded parameters.
std::vector<std::uint8_t> sub_command_message(std::vector<std::uint8_t> prefix, std::uint8_t sub_command,
                                              const std::optional<cbor::Value>& params);

// The same, authenticated with the token over `message`, the subcommand byte and the encoded
// parameters; `message` holds what the command puts before them.
Result<cbor::Map> authenticated_sub_command_request(const PinUvAuthToken& token, std::vector<std::uint8_t> message,
                                            std::uint8_t sub_command, const std::optional<cbor::Value>& params);

}  // namespace qvd::ctap2
