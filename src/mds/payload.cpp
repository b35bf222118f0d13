#include "mds/payload.hpp"

#include "mds/record_fields.hpp"
#include "mds/shared_fields.hpp"

namespace zo::mds {
namespace {

qvd::Result<std::optional<RawStatement>> read_statement(const ReadRecord& entry) {
  const ReadJson* value = entry.find("metadataStatement");
  if (value == nullptr || value->is_null()) return std::optional<RawStatement>();
  auto record = ReadRecord::open(entry.document(), *value, entry.path("metadataStatement"), "struct RawStatement",
                                 {"legalHeader", "description", "friendlyNames", "authenticatorVersion", "icon"});
  if (!record) return record.failure();
  RawStatement statement;
  if (auto read = read_statement_fields(*record, FieldSource::payload, statement); !read) return read.failure();
  return std::optional<RawStatement>(std::move(statement));
}

qvd::Result<RawEntry> read_entry(const ReadDocument& doc, const ReadJson& value, strict_json::Pointer at) {
  auto record = ReadRecord::open(doc, value, std::move(at), "struct RawEntry",
                                 {"aaguid", "metadataStatement", "statusReports", "timeOfLastStatusChange"});
  if (!record) return record.failure();
  RawEntry entry;
  auto aaguid = record->optional_text("aaguid");
  if (!aaguid) return aaguid.failure();
  entry.aaguid = std::move(*aaguid);
  auto statement = read_statement(*record);
  if (!statement) return statement.failure();
  entry.metadata_statement = std::move(*statement);
  if (auto read = read_status_fields(*record, FieldSource::payload, entry); !read) return read.failure();
  return entry;
}

}  // namespace

qvd::Result<RawPayload> read_raw_payload(std::string_view json) {
  auto doc = ReadDocument::parse(json);
  if (!doc) return doc.failure();
  auto record = ReadRecord::open(*doc, doc->root(), strict_json::Pointer(), "struct RawPayload",
                                 {"legalHeader", "no", "nextUpdate", "entries"});
  if (!record) return record.failure();
  RawPayload payload;
  if (auto read = read_header_fields(*record, FieldSource::payload, payload); !read) return read.failure();

  const ReadJson* entries = record->find("entries");
  if (entries == nullptr) return payload;
  if (!entries->is_array()) return record->wrong_type("entries", "a sequence");
  payload.entries.reserve(entries->size());
  const strict_json::Pointer at = record->path("entries");
  for (std::size_t index = 0; index < entries->size(); ++index) {
    auto entry = read_entry(*doc, (*entries)[index], at / index);
    if (!entry) return entry.failure();
    payload.entries.push_back(std::move(*entry));
  }
  return payload;
}

}  // namespace zo::mds
