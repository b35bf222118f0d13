// Resetting the key to factory state: the wizard (unplug, replug, touch), whose progress the
// window shows, its cancel, and the plain reset of a key just plugged in.

#include "device/commands/command_bodies.hpp"

namespace zo::device {
namespace {

// Reports reset-progress to the window at each step of the wizard.
qvd::Result<TaskBody> start_reset_wizard(CommandArgs&, const DeviceCommandEnv& env) {
  return TaskBody([&client = env.client, window = env.window] {
    AppEventSink events(window);
    return expect_null(client, qvd::StartResetWizard{}, events.sink());
  });
}

qvd::Result<TaskBody> cancel_reset(CommandArgs&, const DeviceCommandEnv& env) {
  return null_body(env, qvd::CancelReset{});
}

qvd::Result<TaskBody> reset_device(CommandArgs&, const DeviceCommandEnv& env) {
  return null_body(env, qvd::ResetDevice{});
}

}  // namespace

void add_reset_commands(std::vector<DeviceCommand>& table) {
  table.push_back({"start_reset_wizard", {}, start_reset_wizard});
  table.push_back({"cancel_reset", {}, cancel_reset, pipeline::AnswerRule::always_null});
  table.push_back({"reset_device", {}, reset_device});
}

}  // namespace zo::device
