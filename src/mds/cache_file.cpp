#include "mds/cache_file.hpp"

#include "mds/record_fields.hpp"
#include "mds/shared_fields.hpp"

namespace zo::mds {
namespace {

qvd::Result<MdsCacheEntry> read_entry(const ReadDocument& doc, const ReadJson& value, strict_json::Pointer at) {
  auto record = ReadRecord::open(doc, value, std::move(at), "struct MdsCacheEntry",
                                 {"legalHeader", "description", "friendlyNames", "authenticatorVersion", "icon",
                                  "statusReports", "timeOfLastStatusChange"});
  if (!record) return record.failure();
  MdsCacheEntry entry;
  if (auto read = read_statement_fields(*record, FieldSource::cache, entry); !read) return read.failure();
  if (auto read = read_status_fields(*record, FieldSource::cache, entry); !read) return read.failure();
  return entry;
}

qvd::Json entry_json(const MdsCacheEntry& entry) {
  qvd::Json json = qvd::Json::object();
  json["legalHeader"] = entry.legal_header;
  json["description"] = entry.description;
  qvd::Json names = qvd::Json::object();
  for (const auto& [tag, name] : entry.friendly_names) names[tag] = name;
  json["friendlyNames"] = std::move(names);
  json["authenticatorVersion"] = or_null(entry.authenticator_version);
  json["icon"] = or_null(entry.icon);
  qvd::Json reports = qvd::Json::array();
  for (const StatusReport& report : entry.status_reports) reports.push_back(status_report_json(report));
  json["statusReports"] = std::move(reports);
  json["timeOfLastStatusChange"] = or_null(entry.time_of_last_status_change);
  return json;
}

}  // namespace

qvd::Result<MdsCache> read_mds_cache(std::string_view text) {
  auto doc = ReadDocument::parse(text);
  if (!doc) return doc.failure();
  auto record = ReadRecord::open(*doc, doc->root(), strict_json::Pointer(), "struct MdsCache",
                                 {"legalHeader", "no", "nextUpdate", "fetchedAt", "entries"});
  if (!record) return record.failure();
  MdsCache cache;
  if (auto read = read_header_fields(*record, FieldSource::cache, cache); !read) return read.failure();
  auto fetched_at = record->text("fetchedAt");
  if (!fetched_at) return fetched_at.failure();
  cache.fetched_at = std::move(*fetched_at);

  const ReadJson* entries = record->find("entries");
  if (entries == nullptr) return record->missing("entries");
  if (!entries->is_object()) return record->wrong_type("entries", "a map");
  cache.entries.reserve(entries->size());
  const strict_json::Pointer at = record->path("entries");
  for (const auto& [key, value] : entries->items()) {
    auto entry = read_entry(*doc, value, at / key);
    if (!entry) return entry.failure();
    cache.entries.insert_or_assign(key, std::move(*entry));
  }
  return cache;
}

qvd::Result<std::string> write_mds_cache(const MdsCache& cache) {
  qvd::Json json = qvd::Json::object();
  json["legalHeader"] = cache.legal_header;
  json["no"] = cache.no;
  json["nextUpdate"] = cache.next_update;
  json["fetchedAt"] = cache.fetched_at;
  qvd::Json entries = qvd::Json::object();
  // The keys are unique already: appended directly, not looked up one by one in the ordered map.
  auto& members = entries.get_ref<qvd::Json::object_t&>();
  members.reserve(cache.entries.size());
  for (const auto& [key, entry] : cache.entries) members.emplace_back(key, entry_json(entry));
  json["entries"] = std::move(entries);
  try {
    return json.dump();
  } catch (const qvd::Json::exception& error) {
    return qvd::fail(error.what());
  }
}

}  // namespace zo::mds
