#include "pipeline/contract.hpp"

namespace zo::pipeline {
namespace {

qvd::Json arg_json(const ArgSpec& arg) {
  qvd::Json json = {{"name", arg.name}, {"type", contract_type_name(arg.type)}, {"required", arg.required}};
  if (arg.type == ArgType::integer) {
    json["min"] = arg.min;
    json["max"] = arg.max;
  }
  if (arg.secret) json["secret"] = true;
  return json;
}

qvd::Json command_json(const CommandSpec& command) {
  qvd::Json args = qvd::Json::array();
  for (const ArgSpec& arg : command.args) args.push_back(arg_json(arg));
  return {{"name", command.name}, {"runs", command.runs == Runs::main ? "main" : "task"}, {"args", std::move(args)}};
}

}  // namespace

std::string contract_json(std::span<const CommandSpec* const> commands, std::span<const EventSpec> events) {
  qvd::Json contract = {{"commands", qvd::Json::array()}, {"events", qvd::Json::array()}};
  for (const CommandSpec* command : commands) contract["commands"].push_back(command_json(*command));
  for (const EventSpec& event : events) {
    contract["events"].push_back({{"name", event.name}, {"payload", event.payload}});
  }
  return contract.dump(2) + "\n";
}

}  // namespace zo::pipeline
