#include "devtools/devtools_commands.hpp"

#include "devtools/health_check_command.hpp"
#include "pipeline/not_implemented.hpp"

namespace zo::devtools {

const std::vector<DevtoolsCommand>& devtools_commands() {
  constexpr auto not_implemented = &pipeline::not_implemented<device::DeviceCommandEnv>;
  namespace arg = pipeline::arg;
  static const std::vector<DevtoolsCommand> table = {
      health_check_command(),
      not_implemented("playground_register", {arg::record("request", "struct PlaygroundRegisterRequest")}),
      not_implemented("playground_authenticate", {arg::record("request", "struct PlaygroundAuthenticateRequest")}),
      not_implemented("playground_pin_requirement", {arg::record("request", "struct PlaygroundPinCheckRequest")}),
      not_implemented("execute_ctap_command", {arg::record("request", "struct CtapCommandRequest")}),
      not_implemented("dev_read_file_text", {arg::text("path")}),
      not_implemented("dev_parse_jwt", {arg::text("jwt")}),
      not_implemented("dev_encode_cbor", {arg::text("json"), arg::optional_text("format")}),
      not_implemented("dev_decode_cbor",
                      {arg::optional_text("input"), arg::optional_text("hex"), arg::optional_text("format")}),
  };
  return table;
}

}  // namespace zo::devtools
