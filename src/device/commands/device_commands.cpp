/*
 * Gathers the families' commands into one table on the first call and returns that same table
 * afterwards; concurrent first calls still build it once.
 */
#include "device/commands/device_commands.hpp"

namespace zo::device {

const std::vector<DeviceCommand>& device_commands() {
  static const std::vector<DeviceCommand> table = [] {
    std::vector<DeviceCommand> commands;
    add_status_commands(commands);
    add_pin_commands(commands);
    add_option_commands(commands);
    add_passkey_commands(commands);
    add_fingerprint_commands(commands);
    add_reset_commands(commands);
    return commands;
  }();
  return table;
}

}  // namespace zo::device
