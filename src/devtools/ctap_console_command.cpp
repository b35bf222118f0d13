#include "devtools/ctap_console_command.hpp"

#include "devtools/ctap_console_records.hpp"

namespace zo::devtools {

qvd::Result<pipeline::TaskBody> execute_ctap_command(pipeline::CommandArgs& args, const device::DeviceCommandEnv& env) {
  auto request = args.record("request", "struct CtapCommandRequest", read_ctap_command_request);
  if (!request) return request.failure();
  return pipeline::TaskBody([&client = env.client, window = env.window,
                             device_request = qvd::ExecuteCtapCommand{std::move(*request)}]() -> qvd::Result<qvd::Json> {
    device::AppEventSink events(window);
    auto response = client.send(device_request, events.sink(), read_ctap_command_response);
    if (!response) return response.failure();
    return qvd::to_json(*response);
  });
}

}  // namespace zo::devtools
