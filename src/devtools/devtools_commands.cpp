#include "devtools/devtools_commands.hpp"

#include "devtools/ctap_console_command.hpp"
#include "devtools/playground_commands.hpp"
#include "devtools/playground_requests.hpp"
#include "pipeline/not_implemented.hpp"

namespace zo::devtools {
namespace {

DevtoolsCommand not_implemented(std::string_view name, std::vector<pipeline::ArgSpec> args) {
  return pipeline::not_implemented<device::DeviceCommandEnv>(name, std::move(args));
}

}  // namespace

const std::vector<DevtoolsCommand>& devtools_commands() {
  namespace arg = pipeline::arg;
  static const std::vector<DevtoolsCommand> table = {
      not_implemented("run_health_check", {arg::optional_secret("pin"), arg::optional_text("registeredRecordId")}),
      {"playground_register", {arg::record("request", kPlaygroundRegisterShape)}, playground_register},
      {"playground_authenticate", {arg::record("request", kPlaygroundAuthenticateShape)}, playground_authenticate},
      {"playground_pin_requirement", {arg::record("request", kPlaygroundPinCheckShape)}, playground_pin_requirement},
      {"execute_ctap_command", {arg::record("request", "struct CtapCommandRequest")}, execute_ctap_command},
      not_implemented("dev_read_file_text", {arg::text("path")}),
      not_implemented("dev_parse_jwt", {arg::text("jwt")}),
      not_implemented("dev_encode_cbor", {arg::text("json"), arg::optional_text("format")}),
      not_implemented("dev_decode_cbor",
                      {arg::optional_text("input"), arg::optional_text("hex"), arg::optional_text("format")}),
  };
  return table;
}

}  // namespace zo::devtools
