// Which ledger record the connected key belongs to, told by the anchor the key recognises among
// the ledger's, never by its model: with a touch (and a PIN when one is given) for any key, or
// silently for a U2F-only key, which the page asks by itself when such a key is plugged in. A
// match marks the record as seen now.

#include <optional>
#include <vector>

#include "app_log/operation_result.hpp"
#include "ledger/anchor_ids.hpp"
#include "ledger/key_store_writer.hpp"
#include "ledger/last_connected.hpp"
#include "ledger/ledger_commands.hpp"
#include "ledger/ledger_files.hpp"
#include "ledger/record_identification.hpp"
#include "qvd/service.hpp"
#include "support/json_read.hpp"

namespace zo::ledger {
namespace {

using pipeline::CommandArgs;
using pipeline::TaskBody;
namespace arg = pipeline::arg;

qvd::Json record_or_null(const std::optional<RegisteredKeyRecord>& record) {
  return record ? to_json(*record) : qvd::Json(nullptr);
}

// A probe that fails counts as a key that speaks more than U2F.
bool is_u2f_only(device::DeviceClient& client) {
  const auto u2f_only = client.send(qvd::ProbeIsU2fOnly{}, qvd::discarding_sink(), json_read::boolean);
  return u2f_only && *u2f_only;
}

qvd::Result<std::optional<RegisteredKeyRecord>> identify_blocking(const LedgerCommandEnv& env,
                                                                  const qvd::OptionalPin& pin) {
  auto records = app_log::log_operation_failure("Load key ledger", load_key_store(env.data_folder));
  if (!records) return records.failure();
  if (records->empty()) return std::optional<RegisteredKeyRecord>();
  const bool u2f = is_u2f_only(env.client);
  std::vector<qvd::ByteString> known = collect_anchor_credentials(*records, u2f);
  if (known.empty()) return std::optional<RegisteredKeyRecord>();
  const auto matched = recognised_anchor(env.client, std::move(known), u2f, pin, U2fAsking::with_touch);
  const auto record = matched ? touch_last_connected(env.data_folder, *records, *matched) : std::nullopt;
  app_log::info(app_log::targets::commands, "Identify key: {}", record ? "matched" : "not in the ledger");
  return record;
}

qvd::Result<std::optional<RegisteredKeyRecord>> identify_silently_blocking(const LedgerCommandEnv& env) {
  auto records = load_key_store(env.data_folder);
  if (!records) return records.failure();
  if (records->empty() || !is_u2f_only(env.client)) return std::optional<RegisteredKeyRecord>();
  std::vector<qvd::ByteString> known = collect_anchor_credentials(*records, true);
  if (known.empty()) return std::optional<RegisteredKeyRecord>();
  const auto matched = recognised_anchor(env.client, std::move(known), true, std::nullopt, U2fAsking::silently);
  if (!matched) return std::optional<RegisteredKeyRecord>();
  return touch_last_connected(env.data_folder, *records, *matched);
}

qvd::Result<TaskBody> identify_connected_key(CommandArgs& args, const LedgerCommandEnv& env) {
  auto pin = args.optional_secret("pin");
  if (!pin) return pin.failure();
  return TaskBody([&env, pin = std::move(*pin)]() -> qvd::Result<qvd::Json> {
    auto record = identify_blocking(env, pin);
    if (!record) return record.failure();
    return record_or_null(*record);
  });
}

qvd::Result<TaskBody> identify_connected_key_silent(CommandArgs&, const LedgerCommandEnv& env) {
  return TaskBody([&env]() -> qvd::Result<qvd::Json> {
    auto record = identify_silently_blocking(env);
    if (!record) return record.failure();
    return record_or_null(*record);
  });
}

}  // namespace

void add_identification_commands(std::vector<LedgerCommand>& table) {
  table.push_back({"identify_connected_key", {arg::optional_secret("pin")}, identify_connected_key});
  table.push_back({"identify_connected_key_silent", {}, identify_connected_key_silent});
}

}  // namespace zo::ledger
