#include "devtools/ctap_console_records.hpp"

#include <type_traits>
#include <vector>

#include "device/readers/record_members.hpp"

namespace zo::devtools {
namespace {

using device::readers::read_member;

struct CtapCommandRequestMembers {
  template <class Request, class Member>
  void operator()(Request& request, Member&& member) const {
    member("commandType", request.command_type);
    member("cmdCode", request.cmd_code);
    member("payloadHex", request.payload_hex);
    member("timeoutMs", request.timeout_ms);
  }
};

qvd::Result<qvd::HidPacketDto> read_packet(const qvd::Json& packet) {
  return device::readers::read_record<qvd::HidPacketDto>(packet, "struct HidPacketDto", qvd::HidPacketMembers{});
}

// A member of the answer: the packets and the decoded CBOR are records and JSON of their own.
template <class Field>
qvd::Result<Field> read_answer_member(const qvd::Json& reply, std::string_view name) {
  if constexpr (std::is_same_v<Field, qvd::Json>) {
    return device::readers::required(reply, name, [](const qvd::Json& value) { return qvd::Result<qvd::Json>(value); });
  } else if constexpr (std::is_same_v<Field, std::vector<qvd::HidPacketDto>>) {
    return device::readers::required(reply, name, [](const qvd::Json& value) {
      return device::readers::each_element<qvd::HidPacketDto>(value, read_packet);
    });
  } else {
    return read_member<Field>(reply, name);
  }
}

}  // namespace

qvd::Result<qvd::CtapCommandRequest> read_ctap_command_request(const qvd::Json& request) {
  return device::readers::read_record<qvd::CtapCommandRequest>(request, "struct CtapCommandRequest",
                                                                CtapCommandRequestMembers{});
}

qvd::Result<qvd::CtapCommandResponse> read_ctap_command_response(const qvd::Json& reply) {
  return device::readers::read_record_with<qvd::CtapCommandResponse>(
      reply, "struct CtapCommandResponse", qvd::CtapCommandResponseMembers{},
      []<class Field>(const qvd::Json& record, std::string_view name) { return read_answer_member<Field>(record, name); });
}

}  // namespace zo::devtools
