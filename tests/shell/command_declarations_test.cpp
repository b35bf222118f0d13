// Every command's declaration against its body's reading: arguments built from the declaration
// are read exactly as declared (names, types, ranges, secrets, order), and each argument that
// is missing, of the wrong type or out of range is refused with the command's rejection text.

#include <map>
#include <set>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "pipeline/command.hpp"
#include "platform/developer_mode.hpp"
#include "pipeline_scripted_device.hpp"
#include "softkey/fake_clock.hpp"
#include "startup/command_table.hpp"

namespace pipeline_test {
namespace {

using qvd::Json;
using zo::pipeline::ArgSpec;
using zo::pipeline::ArgType;
using zo::pipeline::CommandArgs;
using zo::pipeline::CommandSpec;
using zo::pipeline::RejectionForm;
using zo::pipeline::Route;

// A desktop no plan reaches: plans only read arguments.
class UnusedDesktop final : public zo::platform::DesktopServices {
 public:
  void show_save_dialog(zo::platform::SaveDialogOptions, zo::pipeline::Reply) override {}
  void open_url(std::string, zo::pipeline::Reply) override {}
  void reveal_item_in_dir(std::string, zo::pipeline::Reply) override {}
};

// Records whose commands require members, with those members.
const std::map<std::string_view, Json> kAcceptedRecords = {
    {"struct PlaygroundRegisterRequest",
     {{"userName", "text"}, {"userVerification", "text"}, {"residentKey", "text"}, {"attestation", "text"},
      {"algorithms", Json::array()}}},
    {"struct PlaygroundAuthenticateRequest",
     {{"allowCredentials", Json::array()}, {"knownCredentials", Json::array()}, {"userVerification", "text"}}},
    {"struct PlaygroundPinCheckRequest", {{"operation", "text"}, {"userVerification", "text"}}},
    {"struct CtapCommandRequest", {{"commandType", "cbor"}, {"payloadHex", ""}}},
    {"struct CsvLabels", {{"yes", "text"}, {"no", "text"}, {"archivedSuffix", "text"}}},
};

// A value the declaration accepts; optional arguments are left null (absent).
Json accepted_value(const ArgSpec& arg) {
  if (!arg.required) return nullptr;
  if (const auto record = kAcceptedRecords.find(arg.shape); record != kAcceptedRecords.end()) return record->second;
  switch (arg.type) {
    case ArgType::string:
      return "text";
    case ArgType::boolean:
      return true;
    case ArgType::integer:
      return arg.min;
    case ArgType::string_list:
      return Json::array({"text"});
    case ArgType::object:
      break;
  }
  return Json::object();
}

// A value of another JSON type, and that type as the rejection names it.
std::pair<Json, std::string_view> mistyped_value(const ArgSpec& arg) {
  if (arg.type == ArgType::string) return {12345, "integer"};
  return {"text", "string"};
}

Json accepted_arguments(const CommandSpec& spec) {
  Json args = Json::object();
  for (const ArgSpec& arg : spec.args) args[std::string(arg.name)] = accepted_value(arg);
  return args;
}

// One argument as a line that a failure can show: "pin: string, optional, secret".
std::string described(const ArgSpec& arg) {
  std::string line = fmt::format("{}: {}, {}", arg.name, zo::pipeline::contract_type_name(arg.type),
                                 arg.required ? "required" : "optional");
  if (arg.secret) line += ", secret";
  if (arg.type == ArgType::integer || arg.type == ArgType::object) line += ", " + zo::pipeline::expected_value(arg);
  return line;
}

std::vector<std::string> described(const std::vector<ArgSpec>& args) {
  std::vector<std::string> lines;
  for (const ArgSpec& arg : args) lines.push_back(described(arg));
  return lines;
}

struct Reading {
  qvd::Result<void> outcome;
  std::vector<ArgSpec> reads;
};

// Runs the route's plan on `args`; its body does not run.
Reading read(const Route& route, Json args) {
  CommandArgs command_args(route.spec->name, std::move(args), route.spec->rejections);
  qvd::Result<void> outcome = std::visit(
      [&](const auto& plan) -> qvd::Result<void> {
        const auto body = plan(command_args);
        if (!body) return body.failure();
        return {};
      },
      route.read);
  return {std::move(outcome), command_args.reads()};
}

// "invalid args `{key}` for command `{command}`: …" as the command's form words it.
std::string rejection(const CommandSpec& spec, const ArgSpec& arg, std::string_view reason) {
  const std::string why = spec.rejections == RejectionForm::expected ? "expected " + zo::pipeline::expected_value(arg)
                                                                     : std::string(reason);
  return fmt::format("invalid args `{}` for command `{}`: {}", arg.name, spec.name, why);
}

class CommandDeclarations : public ::testing::Test {
 protected:
  // The developer tools read their arguments only while developer mode is on.
  void SetUp() override { ASSERT_TRUE(zo::platform::process_developer_mode().set(true).ok()); }
  void TearDown() override { ASSERT_TRUE(zo::platform::process_developer_mode().set(false).ok()); }

  softkey::FakeClock clock_;
  ScriptedDevice device_;
  zo::device::DeviceClient client_{device_.handler(), clock_};
  std::vector<Route> routes_ = zo::command_routes(
      client_, zo::AppLink{.emit = {}, .quit = {}, .uninstall = {}, .desktop = std::make_shared<UnusedDesktop>()});
};

TEST_F(CommandDeclarations, EveryCommandIsRoutedOnceUnderItsName) {
  std::set<std::string_view> names;
  for (const Route& route : routes_) EXPECT_TRUE(names.insert(route.spec->name).second) << route.spec->name;
  EXPECT_EQ(names.size(), zo::command_specs().size());
}

TEST_F(CommandDeclarations, BodiesReadExactlyTheDeclaredArgumentsInOrder) {
  for (const Route& route : routes_) {
    const Reading reading = read(route, accepted_arguments(*route.spec));
    EXPECT_TRUE(reading.outcome.ok()) << route.spec->name << ": " << reading.outcome.error();
    EXPECT_EQ(described(reading.reads), described(route.spec->args)) << route.spec->name;
  }
}

TEST_F(CommandDeclarations, AMissingRequiredArgumentIsRefusedByName) {
  for (const Route& route : routes_) {
    const CommandSpec& spec = *route.spec;
    for (const ArgSpec& arg : spec.args) {
      if (!arg.required) continue;
      Json args = accepted_arguments(spec);
      args.erase(std::string(arg.name));
      EXPECT_EQ(read(route, args).outcome.error(),
                rejection(spec, arg, fmt::format("command {} missing required key {}", spec.name, arg.name)));
    }
  }
}

TEST_F(CommandDeclarations, AValueOfAnotherTypeIsRefusedNamingTheTypeExpected) {
  for (const Route& route : routes_) {
    const CommandSpec& spec = *route.spec;
    for (const ArgSpec& arg : spec.args) {
      Json args = accepted_arguments(spec);
      const auto [value, kind] = mistyped_value(arg);
      args[std::string(arg.name)] = value;
      const std::string reason = fmt::format("invalid type: {}, expected {}", kind, zo::pipeline::expected_value(arg));
      EXPECT_EQ(read(route, args).outcome.error(), rejection(spec, arg, reason));
    }
  }
}

TEST_F(CommandDeclarations, AnIntegerOutsideItsRangeIsRefused) {
  for (const Route& route : routes_) {
    const CommandSpec& spec = *route.spec;
    for (const ArgSpec& arg : spec.args) {
      if (arg.type != ArgType::integer) continue;
      const std::string reason = "invalid value: integer out of range, expected " + zo::pipeline::expected_value(arg);
      for (const std::int64_t outside : {arg.min - 1, arg.max + 1}) {
        Json args = accepted_arguments(spec);
        args[std::string(arg.name)] = outside;
        EXPECT_EQ(read(route, args).outcome.error(), rejection(spec, arg, reason)) << outside;
      }
    }
  }
}

}  // namespace
}  // namespace pipeline_test
