/*
 * Builds the console's response record from what came back. An ERROR packet always gives a
 * failure, while a finished reply starts out as a success and is changed only when it answers a
 * CBOR request and has a status byte.
 */
#include "console/console_result.hpp"

#include <string>

#include "console/cbor_json.hpp"
#include "console/console_texts.hpp"
#include "console/status_names.hpp"
#include "ctap2/status.hpp"
#include "ctaphid/framing.hpp"
#include "fido/failure_rules.hpp"
#include "fido/hex_text.hpp"

namespace qvd::console {

CtapCommandResponse error_packet_response(std::uint8_t sent_command, std::uint8_t code) {
  const std::string_view name = ctaphid_error_name(code);
  // Wrapped in an array so that the single code goes through the same hex conversion as a full
  // reply.
  const std::uint8_t reply[] = {code};
  return CtapCommandResponse{
      .success = false,
      .cmd_code = sent_command,
      .status_code = code,
      .status_name = std::string(name),
      .response_hex = fido::to_hex(reply),
      .response_len = 1,
      .error_message = fido::fill_slots(kCtaphidErrorText, {ctap2::status_hex(code), name}),
  };
}

CtapCommandResponse finished_reply_response(std::uint8_t sent_command, std::uint8_t reply_command,
                                            std::span<const std::uint8_t> collected) {
  CtapCommandResponse response{
      .success = true,
      .cmd_code = reply_command,
      .response_hex = fido::to_hex(collected),
      .response_len = collected.size(),
  };
  // Other commands have no CTAP status byte, so their first byte is left as plain data.
  if (sent_command != ctaphid::kCmdCbor || collected.empty()) return response;
  const std::uint8_t status = collected.front();
  const std::string status_text = ctap_status_text(status);
  response.success = status == ctap2::kStatusOk;
  response.status_code = status;
  response.status_name = status_text;
  if (!response.success) response.error_message = status_text;
  // Decoded whatever the status is. The bytes 00 a0 give success and an empty object; a lone 2e
  // gives a failure and nothing to decode.
  if (collected.size() > 1) response.decoded_cbor = decode_console_cbor(collected.subspan(1));
  return response;
}

}  // namespace qvd::console
