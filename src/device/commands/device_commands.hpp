#pragma once
// The key commands: status and selection, PIN, options, passkeys, fingerprints and reset, one
// table per family (a file each). Each body sends its device request through the device client;
// the two whose progress the window shows (fingerprint enrolment, reset wizard) give the
// request the application's event sink, every other one the discarding sink.

#include <vector>

#include "device/app_events.hpp"
#include "device/client.hpp"
#include "device/fingerprint_names.hpp"
#include "pipeline/command.hpp"

namespace zo::device {

// What the key commands' bodies use.
struct DeviceCommandEnv {
  DeviceClient& client;
  WindowEmit window;  // the progress events
  DataFolder data_folder;  // where the names of fingerprints are kept
};

using DeviceCommand = pipeline::Command<DeviceCommandEnv>;

// Every key command, in table order: the families below, in this order.
const std::vector<DeviceCommand>& device_commands();

void add_status_commands(std::vector<DeviceCommand>& table);       // status, selection, information
void add_pin_commands(std::vector<DeviceCommand>& table);          // set, change, retries
void add_option_commands(std::vector<DeviceCommand>& table);       // minimum length, forced change, always-UV
void add_passkey_commands(std::vector<DeviceCommand>& table);      // slot counts, list, delete
void add_fingerprint_commands(std::vector<DeviceCommand>& table);  // sensor, list, name, remove, enrolment
void add_reset_commands(std::vector<DeviceCommand>& table);        // the wizard, its cancel, the plain reset

}  // namespace zo::device
