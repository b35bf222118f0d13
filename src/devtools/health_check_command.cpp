/*
 * Runs the health check in two stages. The command reads its arguments and returns a task body;
 * the body then gathers the ledger, sends the device request, completes the reply with the stored
 * metadata and writes it as JSON. The metadata step needs the AAGUID from the reply, so it has to
 * follow the device call.
 */
#include "devtools/health_check_command.hpp"

#include "app_log/operation_result.hpp"
#include "devtools/health_report_reader.hpp"
#include "devtools/mds_status_item.hpp"
#include "ledger/ledger_files.hpp"
#include "mds/lookup.hpp"

namespace zo::devtools {
namespace {

using pipeline::CommandArgs;
using pipeline::TaskBody;
namespace arg = pipeline::arg;

struct HealthCheckArgs {
  qvd::OptionalPin pin;
  std::optional<std::string> registered_record_id;
};

qvd::Result<qvd::Json> run_health_check_blocking(const device::DeviceCommandEnv& env, const HealthCheckArgs& args) {
  // The ledger is read anew for each run, when the body executes and not when the arguments are
  // parsed.
  qvd::RunHealthCheck request{.ledger = read_health_ledger_entries(env.data_folder),
                              .pin = args.pin,
                              .registered_record_id = args.registered_record_id};
  // Has to outlive the send below, which reports progress through its sink.
  device::AppEventSink events(env.window);
  auto report = env.client.send(std::move(request), events.sink(), read_health_report);
  if (!report) return report.failure();
  // Also rates the report again, so it must come before the conversion to JSON.
  apply_mds_status(*report, mds::lookup_mds_entry(*mds::process_mds_service(), report->aaguid));
  return qvd::to_json(*report);
}

qvd::Result<TaskBody> run_health_check(CommandArgs& args, const device::DeviceCommandEnv& env) {
  auto pin = args.optional_secret("pin");
  if (!pin) return pin.failure();
  auto registered_record_id = args.optional_text("registeredRecordId");
  if (!registered_record_id) return registered_record_id.failure();
  // The arguments are moved into the body, but the environment is captured by reference and must
  // live until the body has run.
  return TaskBody([&env, read = HealthCheckArgs{std::move(*pin), std::move(*registered_record_id)}] {
    return run_health_check_blocking(env, read);
  });
}

}  // namespace

std::vector<qvd::HealthCheckLedgerEntry> read_health_ledger_entries(const ledger::DataFolder& data_folder) {
  auto records = app_log::log_operation_failure("Load key ledger", ledger::load_key_store(data_folder));
  std::vector<qvd::HealthCheckLedgerEntry> entries;
  // An empty ledger does not stop the check; the device is still examined, just with nothing to
  // match against.
  if (!records) return entries;
  for (const ledger::RegisteredKeyRecord& record : *records) {
    entries.push_back({record.id, record.credential_id, record.protocol, record.nickname, record.aaguid});
  }
  return entries;
}

pipeline::Command<device::DeviceCommandEnv> health_check_command() {
  return {"run_health_check", {arg::optional_secret("pin"), arg::optional_text("registeredRecordId")},
          run_health_check};
}

}  // namespace zo::devtools
