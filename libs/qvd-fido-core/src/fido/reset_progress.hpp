#pragma once
// The reset wizard's steps as the window hears of them: the event reset-progress with the
// members step, message (the text shown to the user) and targetDeviceName (the target's name
// in the three waiting steps, null in success and error), in this order.

#include <optional>
#include <string>
#include <string_view>

#include "qvd/service.hpp"

namespace qvd::fido {

inline constexpr std::string_view kResetProgressEvent = "reset-progress";

enum class ResetStep { WaitingForUnplug, WaitingForInsert, WaitingForTouch, Success, Error };

void emit_reset_progress(const EventSink& sink, ResetStep step, std::string_view message,
                         const std::optional<std::string>& target_name);

}  // namespace qvd::fido
