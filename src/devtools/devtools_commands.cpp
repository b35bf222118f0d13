#include "devtools/devtools_commands.hpp"

#include "devtools/ctap_console_command.hpp"
#include "devtools/developer_commands.hpp"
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
      not_implemented("playground_register", {arg::record("request", "struct PlaygroundRegisterRequest")}),
      not_implemented("playground_authenticate", {arg::record("request", "struct PlaygroundAuthenticateRequest")}),
      not_implemented("playground_pin_requirement", {arg::record("request", "struct PlaygroundPinCheckRequest")}),
      {"execute_ctap_command", {arg::record("request", "struct CtapCommandRequest")}, execute_ctap_command},
      {"dev_read_file_text", {arg::text("path")}, dev_read_file_text},
      {"dev_parse_jwt", {arg::text("jwt")}, dev_parse_jwt},
      {"dev_encode_cbor", {arg::text("json"), arg::optional_text("format")}, dev_encode_cbor},
      {"dev_decode_cbor", {arg::optional_text("input"), arg::optional_text("hex"), arg::optional_text("format")},
       dev_decode_cbor},
  };
  return table;
}

}  // namespace zo::devtools
