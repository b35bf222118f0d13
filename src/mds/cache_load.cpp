#include "mds/cache_load.hpp"

#include "mds/cache_file.hpp"
#include "support/file_size_limits.hpp"
#include "support/regular_file_read.hpp"

namespace zo::mds {
namespace {

CacheHandle read_stored_cache(const DataFolder& data_folder) {
  const auto path = mds_cache_path(data_folder);
  if (!path) return nullptr;
  const auto text = support::read_regular_file(*path, support::kMaxMetadataCacheFileBytes);
  if (!text || !*text) return nullptr;
  auto cache = read_mds_cache(**text);
  if (!cache) return nullptr;
  return std::make_shared<const MdsCache>(std::move(*cache));
}

}  // namespace

CacheHandle load_mds_cache(MdsService& service) {
  return service.cache_slot().load([&] { return read_stored_cache(service.tools().data_folder); });
}

}  // namespace zo::mds
