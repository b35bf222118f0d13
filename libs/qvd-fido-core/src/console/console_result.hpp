#pragma once
// What the console answers for what the key sent back: a CTAPHID ERROR packet, or a finished
// reply (complete, or cut short by the read limit). The caller adds the request's command type,
// the channel, the packet log and the time taken.

#include <cstdint>
#include <span>

#include "qvd/ctap_console.hpp"

namespace qvd::console {

// `success` false, the code as status, its CTAPHID name and "CTAPHID通信エラー: 0x06 - …" as the
// message, the code as the one reply byte; `cmdCode` the command that was sent.
CtapCommandResponse error_packet_response(std::uint8_t sent_command, std::uint8_t code);

// For a CBOR request with a reply: the first byte is the CTAP status ("0x2E
// CTAP2_ERR_NO_CREDENTIALS (クレデンシャルなし)"), success only for 0, and the rest decoded as CBOR.
// Anything else succeeds with no status.
CtapCommandResponse finished_reply_response(std::uint8_t sent_command, std::uint8_t reply_command,
                                            std::span<const std::uint8_t> collected);

}  // namespace qvd::console
