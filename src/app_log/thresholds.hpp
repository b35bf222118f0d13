#pragma once
// Which lines each target lets through.

#include <string_view>

#include "app_log/level.hpp"

namespace zo::app_log {

// The threshold of the nearest listed target at or above `target` in the "::" hierarchy,
// else the default, Warn.
Threshold threshold_for(std::string_view target);

// The least severe threshold any target has: what the global maximum level starts at.
Threshold least_severe_threshold();

// Lets the device core's lines through from Debug up (on) or from Info up (off, the default):
// the transport's frames and the device lock's waits, for placing a stall. Takes effect at the
// next configure.
void log_core_at_debug(bool on);

}  // namespace zo::app_log
