#pragma once
// The raw CTAP console's records: one HID report as the console logged it, and the answer to one
// console command. Their JSON forms list every member, an absent one as null, in the order the
// member lists below give; the application reads the answer back member by member with the
// same lists.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "qvd/json.hpp"

namespace qvd {

struct HidPacketDto {
  std::string direction;    // "tx" written to the key, "rx" read from it
  std::string packet_type;  // "init", "init_resp", "command_init", "command_cont", "keepalive", …
  std::string cid;          // 8 lower-case hexadecimal digits
  std::optional<std::uint8_t> cmd;  // initialisation packets
  std::optional<std::uint8_t> seq;  // continuation packets
  std::optional<std::uint64_t> payload_len;
  std::string raw_hex;  // the report without its report id
  bool operator==(const HidPacketDto&) const = default;
};

struct CtapCommandResponse {
  bool success = false;
  std::string command_type;  // as the request gave it
  std::uint8_t cmd_code = 0;
  std::string cid;
  std::optional<std::uint8_t> status_code;
  std::optional<std::string> status_name;
  std::string response_hex;
  std::uint64_t response_len = 0;
  Json decoded_cbor;  // null when there is none
  std::vector<HidPacketDto> packets;
  std::uint64_t elapsed_ms = 0;
  std::optional<std::string> error_message;
  bool operator==(const CtapCommandResponse&) const = default;
};

// Calls member(name, field) for each member of a packet, in order.
struct HidPacketMembers {
  template <class Packet, class Member>
  void operator()(Packet& packet, Member&& member) const {
    member("direction", packet.direction);
    member("packetType", packet.packet_type);
    member("cid", packet.cid);
    member("cmd", packet.cmd);
    member("seq", packet.seq);
    member("payloadLen", packet.payload_len);
    member("rawHex", packet.raw_hex);
  }
};

// Calls member(name, field) for each member of an answer, in order; `decodedCbor` is a JSON
// value and `packets` a list of HidPacketDto.
struct CtapCommandResponseMembers {
  template <class Response, class Member>
  void operator()(Response& response, Member&& member) const {
    member("success", response.success);
    member("commandType", response.command_type);
    member("cmdCode", response.cmd_code);
    member("cid", response.cid);
    member("statusCode", response.status_code);
    member("statusName", response.status_name);
    member("responseHex", response.response_hex);
    member("responseLen", response.response_len);
    member("decodedCbor", response.decoded_cbor);
    member("packets", response.packets);
    member("elapsedMs", response.elapsed_ms);
    member("errorMessage", response.error_message);
  }
};

Json to_json(const HidPacketDto& packet);
Json to_json(const CtapCommandResponse& response);

}  // namespace qvd
