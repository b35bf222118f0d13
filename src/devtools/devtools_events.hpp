#pragma once
// The progress the device core reports through a request's event sink while the health check
// runs and while the raw CTAP console waits on a key that sends keep-alives.

#include <string_view>

#include "pipeline/contract.hpp"

namespace zo::devtools {

inline constexpr std::string_view kHealthCheckProgressEvent = "health-check-progress";
inline constexpr std::string_view kCtapKeepaliveEvent = "ctap-keepalive";

inline constexpr pipeline::EventSpec kDevtoolsEvents[] = {
    {kHealthCheckProgressEvent, "HealthCheckProgressEvent"},
    {kCtapKeepaliveEvent, "CtapKeepaliveEvent"},
};

}  // namespace zo::devtools
