#include "qvd/service.hpp"

#include <exception>

#include "fido/messages.hpp"
#include "fido/request_context.hpp"
#include "fido/request_handlers.hpp"

namespace qvd {

static_assert(fido::AnswersEvery<ServiceRequest>, "every request kind needs its own fido::answer");

void discard_event(void*, std::string_view, Json) {}

ServiceAnswer DeviceService::handle_request(ServiceRequest request, EventSink events) {
  try {
    const fido::RequestContext context = fido::begin_request(*this, request, events);
    // Not a default: the lambda only forwards, and overload resolution picks the kind's own answer.
    return std::visit([&](auto& kind) { return fido::answer(context, kind); }, request);
  } catch (const std::exception& error) {
    return fail(std::string(fido::kInternalErrorLeadIn) + error.what());
  } catch (...) {
    return fail(std::string(fido::kInternalErrorLeadIn) + "unknown exception");
  }
}

namespace {

std::unique_ptr<HidBackend>& pending_backend() {
  static std::unique_ptr<HidBackend> backend;
  return backend;
}

}  // namespace

void set_process_hid_backend(std::unique_ptr<HidBackend> backend) { pending_backend() = std::move(backend); }

DeviceService& process_device_service() {
  static std::unique_ptr<HidBackend> backend = pending_backend() ? std::move(pending_backend()) : make_hidapi_backend();
  static DeviceService service(*backend, system_clock());
  return service;
}

ServiceAnswer handle_request(ServiceRequest request, EventSink sink) {
  return process_device_service().handle_request(std::move(request), sink);
}

}  // namespace qvd
