// Writes the contract of the page's commands and events to standard output.

#include <cstdio>

#include "pipeline/contract.hpp"
#include "startup/command_table.hpp"

int main() {
  const auto commands = zo::command_specs();
  const auto events = zo::event_specs();
  const std::string contract = zo::pipeline::contract_json(commands, events);
  return std::fwrite(contract.data(), 1, contract.size(), stdout) == contract.size() ? 0 : 1;
}
