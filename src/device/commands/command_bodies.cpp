/*
 * Sends a device request and shapes its outcome as JSON: failures pass through unchanged,
 * successes become null or the status.
 */
#include "device/commands/command_bodies.hpp"

namespace zo::device {

qvd::Result<qvd::Json> expect_null(DeviceClient& client, qvd::ServiceRequest request, qvd::EventSink sink) {
  auto reply = client.send(std::move(request), sink, readers::null_reply);
  if (!reply) return reply.failure();
  return qvd::Json(nullptr);
}

qvd::Result<qvd::Json> status_answer(qvd::Result<qvd::DeviceStatusEvent> status) {
  if (!status) return status.failure();
  return qvd::to_json(*status);
}

TaskBody null_body(const DeviceCommandEnv& env, qvd::ServiceRequest request) {
  // The client is held by reference and must outlive the body; the request is owned, and each run
  // sends a copy.
  return [&client = env.client, request = std::move(request)] {
    return expect_null(client, request, qvd::discarding_sink());
  };
}

}  // namespace zo::device
