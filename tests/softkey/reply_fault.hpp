#pragma once
// Misbehaviour a test can order from a key: each fault spoils the key's next reply (to any
// request, or only to requests of one CTAPHID command) in one way real keys and busy hosts do.

#include <cstdint>
#include <optional>

#include "softkey/ctaphid_wire.hpp"

namespace softkey {

struct ReplyFault {
  enum class Kind {
    Silence,                     // the request is taken and never answered
    ErrorPacket,                 // a CTAPHID_ERROR packet with `value` as its code instead of the reply
    ForeignInitPackets,          // `value` initialisation packets on another program's channel, then the reply
    ForeignContinuationPackets,  // `value` continuation packets on another program's channel, then the reply
    ForeignKeepalives,           // `value` keep-alives of another program's request waiting for a touch, then the reply
    OtherNonceInitReplies,       // `value` INIT replies to another program's nonce, then the reply to INIT
    RandomPacket,                // one packet of random bytes instead of the reply
    WrongCommand,                // the reply framed under command byte `value`
    WrongSequence,               // the reply's continuation packets numbered from 1 instead of 0
    Truncated,                   // only the reply's first `value` packets; the rest is lost
  };

  Kind kind = Kind::Silence;
  std::uint8_t value = 0;
  // The CTAPHID command (e.g. 0x90) whose next reply is spoiled; any command when empty.
  std::optional<std::uint8_t> on_command;
  // How many replies it spoils.
  int times = 1;

  static ReplyFault silence(std::optional<std::uint8_t> on_command = {}) { return {Kind::Silence, 0, on_command}; }
  static ReplyFault error_packet(std::uint8_t code, std::optional<std::uint8_t> on_command = {}) {
    return {Kind::ErrorPacket, code, on_command};
  }
  static ReplyFault foreign_init_packets(std::uint8_t count, std::optional<std::uint8_t> on_command = {}) {
    return {Kind::ForeignInitPackets, count, on_command};
  }
  static ReplyFault foreign_continuation_packets(std::uint8_t count, std::optional<std::uint8_t> on_command = {}) {
    return {Kind::ForeignContinuationPackets, count, on_command};
  }
  static ReplyFault foreign_keepalives(std::uint8_t count, std::optional<std::uint8_t> on_command = {}) {
    return {Kind::ForeignKeepalives, count, on_command};
  }
  static ReplyFault other_nonce_init_replies(std::uint8_t count) {
    return {Kind::OtherNonceInitReplies, count, kCmdInit};
  }
  static ReplyFault random_packet(std::optional<std::uint8_t> on_command = {}) {
    return {Kind::RandomPacket, 0, on_command};
  }
  static ReplyFault wrong_command(std::uint8_t command, std::optional<std::uint8_t> on_command = {}) {
    return {Kind::WrongCommand, command, on_command};
  }
  static ReplyFault wrong_sequence(std::optional<std::uint8_t> on_command = {}) {
    return {Kind::WrongSequence, 0, on_command};
  }
  static ReplyFault truncated(std::uint8_t packets, std::optional<std::uint8_t> on_command = {}) {
    return {Kind::Truncated, packets, on_command};
  }
};

}  // namespace softkey
