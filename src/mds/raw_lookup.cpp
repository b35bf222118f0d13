#include "mds/raw_lookup.hpp"

#include <optional>
#include <string>

#include "mds/aaguid.hpp"
#include "mds/cache_load.hpp"
#include "mds/jws_base64url.hpp"
#include "qvd/text.hpp"
#include "mds/record_fields.hpp"
#include "support/file_size_limits.hpp"
#include "support/regular_file_read.hpp"

namespace zo::mds {
namespace {

std::optional<std::string> read_text_file(const std::filesystem::path& path) {
  auto text = support::read_regular_file(path, support::kMaxMetadataBlobFileBytes);
  if (!text || !*text || !qvd::is_valid_utf8(**text)) return std::nullopt;
  return std::move(**text);
}

// The second "."-separated part of the trimmed BLOB: its payload.
std::optional<std::string_view> payload_part(std::string_view blob) {
  const std::string_view trimmed = qvd::trim_white_space(blob);
  const std::size_t first_dot = trimmed.find('.');
  if (first_dot == std::string_view::npos) return std::nullopt;
  const std::string_view rest = trimmed.substr(first_dot + 1);
  return rest.substr(0, rest.find('.'));
}

// ReadJson keeps object members sorted by name, which is the order the answer lists them in.
std::optional<qvd::Json> entry_in_blob(const DataFolder& data_folder, std::string_view key) {
  const auto path = mds_jwt_path(data_folder);
  if (!path) return std::nullopt;
  const auto blob = read_text_file(*path);
  if (!blob) return std::nullopt;
  const auto part = payload_part(*blob);
  if (!part) return std::nullopt;
  const auto payload = decode_base64url_mds(*part);
  if (!payload) return std::nullopt;
  const auto doc = ReadDocument::parse(*payload);
  if (!doc || !doc->root().is_object()) return std::nullopt;
  const auto entries = doc->root().find("entries");
  if (entries == doc->root().end() || !entries->is_array()) return std::nullopt;
  for (const ReadJson& element : *entries) {
    if (!element.is_object()) continue;
    const auto aaguid = element.find("aaguid");
    if (aaguid == element.end() || !aaguid->is_string()) continue;
    if (normalize_aaguid(aaguid->get_ref<const std::string&>()) == key) return qvd::Json(element);
  }
  return std::nullopt;
}

template <class T>
ReadJson or_read_null(const std::optional<T>& value) {
  return value ? ReadJson(*value) : ReadJson(nullptr);
}

qvd::Json cached_entry_json(const MdsCacheEntry& entry) {
  ReadJson json = ReadJson::object();
  json["legalHeader"] = entry.legal_header;
  json["description"] = entry.description;
  json["friendlyNames"] = entry.friendly_names;
  json["authenticatorVersion"] = or_read_null(entry.authenticator_version);
  json["icon"] = or_read_null(entry.icon);
  ReadJson reports = ReadJson::array();
  for (const StatusReport& report : entry.status_reports) {
    reports.push_back(ReadJson{{"status", report.status},
                               {"effectiveDate", or_read_null(report.effective_date)},
                               {"authenticatorVersion", or_read_null(report.authenticator_version)},
                               {"url", or_read_null(report.url)},
                               {"certificationDescriptor", or_read_null(report.certification_descriptor)}});
  }
  json["statusReports"] = std::move(reports);
  json["timeOfLastStatusChange"] = or_read_null(entry.time_of_last_status_change);
  return qvd::Json(json);
}

}  // namespace

qvd::Json lookup_mds_raw(MdsService& service, std::string_view aaguid) {
  const std::optional<std::string> key = normalize_aaguid(aaguid);
  if (!key) return nullptr;
  if (std::optional<qvd::Json> from_blob = entry_in_blob(service.tools().data_folder, *key)) return *from_blob;
  const CacheHandle cache = load_mds_cache(service);
  if (!cache) return nullptr;
  const auto entry = cache->entries.find(*key);
  if (entry == cache->entries.end()) return nullptr;
  return cached_entry_json(entry->second);
}

}  // namespace zo::mds
