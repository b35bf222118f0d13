#include "mds/update.hpp"

#include <system_error>

#include <fmt/format.h>

#include "mds/cache_build.hpp"
#include "mds/cache_file.hpp"
#include "mds/cache_load.hpp"
#include "mds/payload.hpp"
#include "mds/save_file.hpp"
#include "support/file_size_limits.hpp"
#include "support/utc_time.hpp"

namespace zo::mds {
namespace {

// Same serial number: the stored data stays, but a lost mds.jwt is put back. Nothing here can
// fail the update.
void restore_missing_blob(const DataFolder& data_folder, std::string_view blob) {
  const auto path = mds_jwt_path(data_folder);
  if (!path) return;
  std::error_code error;
  const std::filesystem::file_status found = std::filesystem::status(*path, error);
  if (!error && std::filesystem::exists(found)) return;
  if (!support::check_written_size(blob.size(), support::kMaxMetadataBlobFileBytes)) return;
  (void)save_file_atomically(*path, blob);
}

qvd::Result<void> files_fit(std::string_view cache_json, std::string_view blob) {
  if (auto fits = support::check_written_size(cache_json.size(), support::kMaxMetadataCacheFileBytes); !fits) return fits;
  return support::check_written_size(blob.size(), support::kMaxMetadataBlobFileBytes);
}

qvd::Result<MdsUpdateResult> update_while_alone(MdsService& service) {
  const MdsServiceTools& tools = service.tools();
  qvd::Result<std::string> blob = tools.download();
  if (!blob) return blob.failure();

  const std::chrono::system_clock::time_point now = tools.now();
  qvd::Result<std::string> payload_json = tools.verify(*blob, now);
  if (!payload_json) return payload_json.failure();
  qvd::Result<RawPayload> payload = read_raw_payload(*payload_json);
  if (!payload) return qvd::fail(fmt::format("MDS_INVALID: メタデータの形式が正しくありません ({})", payload.error()));

  if (const CacheHandle stored = load_mds_cache(service)) {
    if (payload->no < stored->no) {
      return qvd::fail(fmt::format(
          "MDS_ROLLBACK: 保存済みのデータ (No.{}) より古いデータ (No.{}) が配信されたため、更新しませんでした。", stored->no,
          payload->no));
    }
    if (payload->no == stored->no) {
      restore_missing_blob(tools.data_folder, *blob);
      return MdsUpdateResult{.status = build_mds_status(stored.get(), support::utc_date(tools.now())), .updated = false};
    }
  }

  auto cache = std::make_shared<const MdsCache>(build_mds_cache(std::move(*payload), now));
  const auto cache_path = mds_cache_path(tools.data_folder);
  if (!cache_path) return cache_path.failure();
  const auto cache_json = write_mds_cache(*cache);
  if (!cache_json) return qvd::fail(fmt::format("保存データの作成に失敗: {}", cache_json.error()));
  // Both files are read again; neither is written when one of them would be refused then.
  if (auto fits = files_fit(*cache_json, *blob); !fits) {
    return qvd::fail(fmt::format("保存データの作成に失敗: {}", fits.error()));
  }
  if (auto saved = save_file_atomically(*cache_path, *cache_json); !saved) return saved.failure();
  const auto jwt_path = mds_jwt_path(tools.data_folder);
  if (!jwt_path) return jwt_path.failure();
  if (auto saved = save_file_atomically(*jwt_path, *blob); !saved) return saved.failure();

  service.cache_slot().store(cache);
  return MdsUpdateResult{.status = build_mds_status(cache.get(), support::utc_date(tools.now())), .updated = true};
}

}  // namespace

qvd::Result<MdsUpdateResult> update_mds_metadata(MdsService& service) {
  std::lock_guard one_at_a_time(service.update_mutex());
  return update_while_alone(service);
}

qvd::Json to_json(const MdsUpdateResult& result) {
  qvd::Json json = qvd::Json::object();
  json["status"] = to_json(result.status);
  json["updated"] = result.updated;
  return json;
}

}  // namespace zo::mds
