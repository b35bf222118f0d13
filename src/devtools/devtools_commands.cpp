#include "devtools/devtools_commands.hpp"

#include "devtools/ctap_console_command.hpp"
#include "devtools/developer_commands.hpp"
#include "devtools/developer_only.hpp"
#include "devtools/health_check_command.hpp"
#include "devtools/playground_commands.hpp"
#include "devtools/playground_requests.hpp"

namespace zo::devtools {

const std::vector<DevtoolsCommand>& devtools_commands() {
  namespace arg = pipeline::arg;
  static const std::vector<DevtoolsCommand> table = {
      health_check_command(),
      {"playground_register", {arg::record("request", kPlaygroundRegisterShape)}, playground_register},
      {"playground_authenticate", {arg::record("request", kPlaygroundAuthenticateShape)}, playground_authenticate},
      {"playground_pin_requirement", {arg::record("request", kPlaygroundPinCheckShape)}, playground_pin_requirement},
      {"execute_ctap_command", {arg::record("request", "struct CtapCommandRequest")},
       developer_only(execute_ctap_command)},
      {"dev_read_file_text", {arg::text("path")}, developer_only(dev_read_file_text)},
      {"dev_parse_jwt", {arg::text("jwt")}, developer_only(dev_parse_jwt)},
      {"dev_encode_cbor", {arg::text("json"), arg::optional_text("format")}, developer_only(dev_encode_cbor)},
      {"dev_decode_cbor", {arg::optional_text("input"), arg::optional_text("hex"), arg::optional_text("format")},
       developer_only(dev_decode_cbor)},
  };
  return table;
}

}  // namespace zo::devtools
