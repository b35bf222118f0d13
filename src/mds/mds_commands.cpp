// Only the update writes log lines; the reads stay silent, failure or not, because a missing
// or unreadable metadata file simply means no metadata.

#include "mds/mds_commands.hpp"

#include "app_log/operation_result.hpp"
#include "mds/cache_load.hpp"
#include "mds/lookup.hpp"
#include "mds/raw_lookup.hpp"
#include "mds/status.hpp"
#include "mds/update.hpp"
#include "support/utc_time.hpp"

namespace zo::mds {
namespace {

using pipeline::CommandArgs;
using pipeline::NoEnvironment;
using pipeline::TaskBody;
namespace arg = pipeline::arg;

constexpr std::string_view kUpdateOperation = "Update metadata (MDS)";

qvd::Result<TaskBody> get_mds_status(CommandArgs&, const NoEnvironment&) {
  return TaskBody([service = process_mds_service()]() -> qvd::Result<qvd::Json> {
    const CacheHandle cache = load_mds_cache(*service);
    return to_json(build_mds_status(cache.get(), support::utc_date(service->tools().now())));
  });
}

qvd::Result<TaskBody> lookup_mds(CommandArgs& args, const NoEnvironment&) {
  auto aaguid = args.text("aaguid");
  if (!aaguid) return aaguid.failure();
  return TaskBody([service = process_mds_service(), aaguid = std::move(*aaguid)]() -> qvd::Result<qvd::Json> {
    const std::optional<MdsLookupResult> result = lookup_mds_entry(*service, aaguid);
    return result ? to_json(*result) : qvd::Json(nullptr);
  });
}

qvd::Result<TaskBody> lookup_mds_raw_command(CommandArgs& args, const NoEnvironment&) {
  auto aaguid = args.text("aaguid");
  if (!aaguid) return aaguid.failure();
  return TaskBody([service = process_mds_service(), aaguid = std::move(*aaguid)]() -> qvd::Result<qvd::Json> {
    return lookup_mds_raw(*service, aaguid);
  });
}

qvd::Result<TaskBody> update_mds(CommandArgs&, const NoEnvironment&) {
  return TaskBody([service = process_mds_service()]() -> qvd::Result<qvd::Json> {
    auto result = app_log::log_operation_failure(kUpdateOperation, update_mds_metadata(*service));
    if (!result) return result.failure();
    app_log::info(app_log::targets::commands, "{} succeeded (updated: {})", kUpdateOperation, result->updated);
    return to_json(*result);
  });
}

}  // namespace

const std::vector<MdsCommand>& mds_commands() {
  static const std::vector<MdsCommand> table = {
      {"get_mds_status", {}, get_mds_status},
      {"update_mds", {}, update_mds},
      {"lookup_mds", {arg::text("aaguid")}, lookup_mds},
      {"lookup_mds_raw", {arg::text("aaguid")}, lookup_mds_raw_command},
  };
  return table;
}

}  // namespace zo::mds
