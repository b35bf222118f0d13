#include "fido/make_credential.hpp"

#include "fido/response_status.hpp"
#include "fido/sessions.hpp"
#include "fido/touch_timeout.hpp"

namespace qvd::fido {

Result<ctap2::MakeCredentialReply> make_credential(DeviceService& service, const ctap2::MakeCredentialParams& params) {
  auto session = open_raw_session(service);
  if (!session) return session.failure();
  auto reply = ctap2::make_credential(session->connection, params);
  if (reply) return reply;
  const Failure failure = reply.failure();
  if (failure.status) return response_status_failure(*failure.status);
  return map_touch_timeout_error(failure);
}

}  // namespace qvd::fido
