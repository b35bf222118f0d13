#pragma once
// What the key command families share: the pipeline's words for plans, and the shapes most
// bodies take (send one request built from the read arguments, then answer null, or the reply
// as a reader reads it).

#include <utility>

#include "device/commands/device_commands.hpp"
#include "device/reply_readers.hpp"
#include "qvd/requests.hpp"
#include "qvd/service.hpp"

namespace zo::device {

using pipeline::CommandArgs;
using pipeline::TaskBody;
namespace arg = pipeline::arg;

// Sends `request` with `sink`; the reply must be null, and so is the answer.
qvd::Result<qvd::Json> expect_null(DeviceClient& client, qvd::ServiceRequest request, qvd::EventSink sink);

// The status as the page receives it (the same form as the event device-status-changed).
qvd::Result<qvd::Json> status_answer(qvd::Result<qvd::DeviceStatusEvent> status);

// A body that sends `request` and answers null.
TaskBody null_body(const DeviceCommandEnv& env, qvd::ServiceRequest request);

// A body that sends `request` and answers the reply as read by `read` and written by `write`.
template <class Reader, class Writer>
TaskBody reply_body(const DeviceCommandEnv& env, qvd::ServiceRequest request, Reader read, Writer write) {
  return [&client = env.client, request = std::move(request), read, write]() -> qvd::Result<qvd::Json> {
    auto value = client.send(request, qvd::discarding_sink(), read);
    if (!value) return value.failure();
    return write(*value);
  };
}

// The same for a reader that keeps the reply as JSON.
template <class Reader>
TaskBody reply_body(const DeviceCommandEnv& env, qvd::ServiceRequest request, Reader read) {
  return reply_body(env, std::move(request), read, [](const qvd::Json& value) { return value; });
}

}  // namespace zo::device
