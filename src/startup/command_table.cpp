/*
 * Joins the subsystems' command tables into flat lists. One visitor walks the tables, so the
 * specs, the names and the routes come out in the same order. For the routes, each table names its
 * environment type, and that type picks the matching entry from a tuple built once per call.
 * Adding a table to the visitor therefore adds its commands to all three lists.
 */
#include "startup/command_table.hpp"

#include <iterator>
#include <memory>
#include <tuple>
#include <type_traits>

#include "commands/shell_commands.hpp"
#include "device/commands/device_commands.hpp"
#include "device/events.hpp"
#include "devtools/devtools_commands.hpp"
#include "devtools/devtools_events.hpp"
#include "ledger/ledger_commands.hpp"
#include "ledger/template_commands.hpp"
#include "mds/mds_commands.hpp"
#include "pipeline/dispatcher.hpp"
#include "platform/drag_tracker.hpp"
#include "platform/shell_services.hpp"

namespace zo {
namespace {

// Calls `visit` with each subsystem's table, in table order.
template <class Visit>
void visit_tables(Visit&& visit) {
  // The order of these calls is the table order that the lists below inherit.
  visit(commands::shell_commands());
  visit(device::device_commands());
  visit(ledger::ledger_commands());
  visit(ledger::template_commands());
  visit(devtools::devtools_commands());
  visit(mds::mds_commands());
  visit(platform::shell_services());
}

template <class Env>
using SharedEnv = std::shared_ptr<const Env>;

// One environment per kind of table.
using Environments = std::tuple<SharedEnv<commands::ShellCommandEnv>, SharedEnv<device::DeviceCommandEnv>,
                                SharedEnv<ledger::LedgerCommandEnv>, SharedEnv<ledger::TemplateCommandEnv>,
                                SharedEnv<pipeline::NoEnvironment>,
                                SharedEnv<platform::ShellServiceEnv>>;

// The shell services' environment, holding on to the desktop services it refers to; none
// without them.
SharedEnv<platform::ShellServiceEnv> service_environment(const AppLink& app) {
  // The null pointer stands for "no desktop services" and reaches the routes through the tuple
  // like the other environments.
  if (!app.desktop) return nullptr;
  // The environment holds only a plain reference to the desktop services, so this pairs it with
  // the shared pointer that keeps them alive.
  struct Held {
    std::shared_ptr<platform::DesktopServices> desktop;
    platform::ShellServiceEnv env;
  };
  // The developer mode and the unlock keys are not given here, so their default initialisers
  // supply the process-wide objects.
  const auto held =
      std::make_shared<const Held>(Held{app.desktop, {*app.desktop, platform::process_user_file_grants()}});
  // The aliasing constructor points at the environment but shares ownership of the whole pair:
  // while a copy of this pointer exists, the desktop services exist too.
  return SharedEnv<platform::ShellServiceEnv>(held, &held->env);
}

// The values must follow the order of the types in the tuple. The device client is not owned here.
Environments environments(device::DeviceClient& client, const AppLink& app) {
  return {std::make_shared<const commands::ShellCommandEnv>(commands::ShellCommandEnv{app.quit, app.uninstall}),
          std::make_shared<const device::DeviceCommandEnv>(device::DeviceCommandEnv{client, app.emit, app.data_folder}),
          std::make_shared<const ledger::LedgerCommandEnv>(ledger::LedgerCommandEnv{client, app.data_folder}),
          std::make_shared<const ledger::TemplateCommandEnv>(ledger::TemplateCommandEnv{app.data_folder}),
          std::make_shared<const pipeline::NoEnvironment>(), service_environment(app)};
}

}  // namespace

std::vector<const pipeline::CommandSpec*> command_specs() {
  std::vector<const pipeline::CommandSpec*> specs;
  visit_tables([&](const auto& table) {
    // These pointers lead into the tables themselves, so they hold only while the tables stay in
    // place.
    for (const auto& command : table) specs.push_back(&command.spec);
  });
  return specs;
}

std::vector<std::string_view> command_names() {
  std::vector<std::string_view> names;
  for (const pipeline::CommandSpec* spec : command_specs()) {
    if (!pipeline::is_shell_service(spec->name)) names.push_back(spec->name);
  }
  return names;
}

std::vector<pipeline::EventSpec> event_specs() {
  // Device events come first, then those of the developer tools, then the drag events.
  std::vector<pipeline::EventSpec> events(std::begin(device::kDeviceEvents), std::end(device::kDeviceEvents));
  events.insert(events.end(), std::begin(devtools::kDevtoolsEvents), std::end(devtools::kDevtoolsEvents));
  events.insert(events.end(), std::begin(platform::kDragEvents), std::end(platform::kDragEvents));
  return events;
}

std::vector<pipeline::Route> command_routes(device::DeviceClient& client, const AppLink& app) {
  const Environments envs = environments(client, app);
  std::vector<pipeline::Route> routes;
  visit_tables([&](const auto& table) {
    using Env = typename std::decay_t<decltype(table)>::value_type::Environment;
    // The lookup is by type, so each environment type may stand in the tuple only once, and tables
    // with the same type share one environment. A table whose type is not in the tuple does not
    // compile.
    pipeline::add_routes(routes, table, std::get<SharedEnv<Env>>(envs));
  });
  return routes;
}

}  // namespace zo
