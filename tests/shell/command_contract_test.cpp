// The front end's tests hold the front end against frontend/src/api/contract.json; that file must
// be exactly what the back end's declarations give, in the form the front end reads.

#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "pipeline/contract.hpp"
#include "startup/command_table.hpp"

namespace {

using zo::pipeline::CommandSpec;
using zo::pipeline::EventSpec;
using zo::pipeline::Runs;
namespace arg = zo::pipeline::arg;

TEST(CommandContract, TheFrontEndsCopyIsWhatTheDeclarationsGive) {
  // Opened as binary so that the comparison is byte for byte, line ends included.
  std::ifstream in(ZO_COMMAND_CONTRACT, std::ios::binary);
  // Stops here if the file cannot be opened; otherwise an empty text would be compared and the
  // declarations blamed.
  ASSERT_TRUE(in) << "cannot read " << ZO_COMMAND_CONTRACT;
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string committed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::string declared = zo::pipeline::contract_json(zo::command_specs(), zo::event_specs());
  // Compared inside EXPECT_TRUE so that a failure shows the instructions below rather than both
  // long texts.
  EXPECT_TRUE(committed == declared)
      << "frontend/src/api/contract.json differs from the command and event declarations. Run "
         "scripts/update-command-contract and commit the file; the front end's tests then show what the change "
         "asks of the front end.";
}

TEST(CommandContract, IsWrittenInTheFormTheFrontEndReads) {
  // No `runs` is given here, and the expected text shows the default, "task".
  const CommandSpec select{.name = "select_device", .args = {arg::text("deviceId")}};
  const CommandSpec min_length{
      .name = "set_min_pin_length", .args = {arg::optional_secret("pin"), arg::byte("minLength")}};
  const CommandSpec exit{.name = "exit_app", .args = {}, .runs = Runs::main};
  const CommandSpec* const commands[] = {&select, &min_length, &exit};
  const EventSpec events[] = {{"device-status-changed", "DeviceStatus"}};
  // The whole text counts, from the two-space indentation to the final line break. "secret"
  // appears just where it is true, and a byte argument brings its range, 0 to 255, while text
  // arguments have none.
  EXPECT_EQ(zo::pipeline::contract_json(commands, events), R"({
  "commands": [
    {
      "name": "select_device",
      "runs": "task",
      "args": [
        {
          "name": "deviceId",
          "type": "string",
          "required": true
        }
      ]
    },
    {
      "name": "set_min_pin_length",
      "runs": "task",
      "args": [
        {
          "name": "pin",
          "type": "string",
          "required": false,
          "secret": true
        },
        {
          "name": "minLength",
          "type": "integer",
          "required": true,
          "min": 0,
          "max": 255
        }
      ]
    },
    {
      "name": "exit_app",
      "runs": "main",
      "args": []
    }
  ],
  "events": [
    {
      "name": "device-status-changed",
      "payload": "DeviceStatus"
    }
  ]
}
)");
}

}  // namespace
