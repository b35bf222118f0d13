#pragma once
// The contract the front end is written against, as the back end declares it: every command the
// page may call, where it runs and its arguments, and every event the window receives with the
// type of its payload. Written as JSON (frontend/src/api/contract.json) for the front end's
// tests:
//   {"commands": [{"name": "select_device", "runs": "task",
//                  "args": [{"name": "deviceId", "type": "string", "required": true}]}, …],
//    "events": [{"name": "device-status-changed", "payload": "DeviceStatus"}, …]}
// An argument may also carry "min" and "max" (integers) and "secret": true.

#include <span>
#include <string>
#include <string_view>

#include "pipeline/command.hpp"

namespace zo::pipeline {

// An event the window receives; `payload` names the front end's type of its payload.
struct EventSpec {
  std::string_view name;
  std::string_view payload;
};

// Commands and events in the order given, with two-space indentation and a final line break.
std::string contract_json(std::span<const CommandSpec* const> commands, std::span<const EventSpec> events);

}  // namespace zo::pipeline
