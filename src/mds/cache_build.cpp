#include "mds/cache_build.hpp"

#include "mds/aaguid.hpp"
#include "support/utc_time.hpp"

namespace zo::mds {
namespace {

std::optional<std::string> image_data_url(std::optional<std::string> icon) {
  if (icon && icon->starts_with("data:image/")) return icon;
  return std::nullopt;
}

}  // namespace

MdsCache build_mds_cache(RawPayload payload, std::chrono::system_clock::time_point now) {
  MdsCache cache{
      .legal_header = std::move(payload.legal_header),
      .no = payload.no,
      .next_update = std::move(payload.next_update),
      .fetched_at = support::rfc3339_utc(now),
      .entries = {},
  };
  cache.entries.reserve(payload.entries.size());
  for (RawEntry& entry : payload.entries) {
    if (!entry.aaguid || !entry.metadata_statement) continue;
    std::optional<std::string> key = normalize_aaguid(*entry.aaguid);
    if (!key) continue;
    RawStatement& statement = *entry.metadata_statement;
    cache.entries.insert_or_assign(std::move(*key), MdsCacheEntry{
        .legal_header = std::move(statement.legal_header),
        .description = std::move(statement.description),
        .friendly_names = std::move(statement.friendly_names),
        .authenticator_version = statement.authenticator_version,
        .icon = image_data_url(std::move(statement.icon)),
        .status_reports = std::move(entry.status_reports),
        .time_of_last_status_change = std::move(entry.time_of_last_status_change),
    });
  }
  return cache;
}

}  // namespace zo::mds
