#pragma once
// The events of the key commands as the window receives them: the device monitor's
// device-status-changed, and the progress the device core reports through a request's event
// sink while a fingerprint is enrolled or the reset wizard runs.

#include <string_view>

#include "pipeline/contract.hpp"

namespace zo::device {

inline constexpr std::string_view kDeviceStatusChangedEvent = "device-status-changed";
inline constexpr std::string_view kBioEnrollProgressEvent = "bio-enroll-progress";
inline constexpr std::string_view kResetProgressEvent = "reset-progress";

inline constexpr pipeline::EventSpec kDeviceEvents[] = {
    {kDeviceStatusChangedEvent, "DeviceStatus"},
    {kBioEnrollProgressEvent, "BioEnrollProgressEvent"},
    {kResetProgressEvent, "ResetProgressEvent"},
};

}  // namespace zo::device
