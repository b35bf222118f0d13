// The metadata commands: the stored data's status, the two lookups by AAGUID and the update.
// Only the update writes log lines; the reads stay silent, failure or not, because a missing
// or unreadable metadata file simply means no metadata.

#include "app_log/operation_result.hpp"
#include "mds/cache_load.hpp"
#include "mds/lookup.hpp"
#include "mds/raw_lookup.hpp"
#include "mds/status.hpp"
#include "mds/update.hpp"
#include "mds/utc_time.hpp"
#include "startup/command_table.hpp"

namespace zo {
namespace {

// Used for the failure line and the success line alike, so both name the operation the same way in
// the log.
constexpr std::string_view kUpdateOperation = "Update metadata (MDS)";

qvd::Result<CommandBody> get_mds_status(CommandArgs&, const CommandEnv&) {
  return CommandBody([service = mds::process_mds_service()]() -> qvd::Result<qvd::Json> {
    // The handle stays in a local variable because build_mds_status receives only the raw pointer
    // from it, which must remain valid during that call.
    const mds::CacheHandle cache = mds::load_mds_cache(*service);
    // Today's date comes from the service's own clock, not directly from the system, so the status
    // follows whatever time source the service was given.
    return mds::to_json(mds::build_mds_status(cache.get(), mds::utc_date(service->tools().now())));
  });
}

qvd::Result<CommandBody> lookup_mds(CommandArgs& args, const CommandEnv&) {
  auto aaguid = args.text("aaguid");
  if (!aaguid) return aaguid.failure();
  return CommandBody([service = mds::process_mds_service(), aaguid = std::move(*aaguid)]() -> qvd::Result<qvd::Json> {
    // No entry for the AAGUID is a normal outcome: the page gets null, not an error.
    const std::optional<mds::MdsLookupResult> result = mds::lookup_mds_entry(*service, aaguid);
    return result ? mds::to_json(*result) : qvd::Json(nullptr);
  });
}

// Differs from lookup_mds in passing on the result of the raw lookup as it is, with no conversion
// and no null case of its own.
qvd::Result<CommandBody> lookup_mds_raw(CommandArgs& args, const CommandEnv&) {
  auto aaguid = args.text("aaguid");
  if (!aaguid) return aaguid.failure();
  return CommandBody([service = mds::process_mds_service(), aaguid = std::move(*aaguid)]() -> qvd::Result<qvd::Json> {
    return mds::lookup_mds_raw(*service, aaguid);
  });
}

qvd::Result<CommandBody> update_mds(CommandArgs&, const CommandEnv&) {
  return CommandBody([service = mds::process_mds_service()]() -> qvd::Result<qvd::Json> {
    // The result goes through log_operation_failure and comes back, so a failure is logged once
    // there and then returned to the page. The success line below is reached only with a result in
    // hand.
    auto result = app_log::log_operation_failure(kUpdateOperation, mds::update_mds_metadata(*service));
    if (!result) return result.failure();
    app_log::info(app_log::targets::commands, "{} succeeded (updated: {})", kUpdateOperation, result->updated);
    return mds::to_json(*result);
  });
}

}  // namespace

void add_mds_commands(std::vector<TaskCommand>& table) {
  table.push_back({"get_mds_status", get_mds_status});
  table.push_back({"update_mds", update_mds});
  table.push_back({"lookup_mds", lookup_mds});
  table.push_back({"lookup_mds_raw", lookup_mds_raw});
}

}  // namespace zo
