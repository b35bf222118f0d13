#include "fido/reset_progress.hpp"

#include "fido/emit_event.hpp"

namespace qvd::fido {
namespace {

std::string_view step_name(ResetStep step) {
  switch (step) {
    case ResetStep::WaitingForUnplug:
      return "waitingForUnplug";
    case ResetStep::WaitingForInsert:
      return "waitingForInsert";
    case ResetStep::WaitingForTouch:
      return "waitingForTouch";
    case ResetStep::Success:
      return "success";
    case ResetStep::Error:
      return "error";
  }
  return "error";
}

}  // namespace

void emit_reset_progress(const EventSink& sink, ResetStep step, std::string_view message,
                         const std::optional<std::string>& target_name) {
  Json payload = Json::object();
  payload["step"] = step_name(step);
  payload["message"] = message;
  payload["targetDeviceName"] = or_null(target_name);
  emit_event(sink, kResetProgressEvent, std::move(payload));
}

}  // namespace qvd::fido
