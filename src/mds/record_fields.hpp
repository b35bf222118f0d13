#pragma once
// Pieces shared by the two metadata readers (the downloaded payload and mds.json) and their
// writers: the status reports and the maps of names.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mds/cache_types.hpp"
#include "qvd/json.hpp"
#include "support/strict_json.hpp"

namespace zo::mds {

// The metadata is read with members sorted by name: lookups in large objects stay fast.
using ReadJson = nlohmann::json;
using ReadDocument = strict_json::Document<ReadJson>;
using ReadRecord = strict_json::RecordReader<ReadJson>;

// One status report: `status` required, the other four texts or integers optional (missing or
// null is none).
qvd::Result<StatusReport> read_status_report(const ReadDocument& doc, const ReadJson& value, strict_json::Pointer at);

// The array member `name` of `record`, each element a status report; a missing member is an
// empty list when `required` is false.
qvd::Result<std::vector<StatusReport>> read_status_reports(const ReadRecord& record, std::string_view name,
                                                           bool required);

// The object member `name` of `record`, every value a text; a name given twice keeps its later
// value. A missing member is an empty map when `required` is false.
qvd::Result<std::map<std::string, std::string>> read_text_map(const ReadRecord& record, std::string_view name,
                                                              bool required);

// The value, or JSON null for none.
template <class T>
qvd::Json or_null(const std::optional<T>& value) {
  return value ? qvd::Json(*value) : qvd::Json(nullptr);
}

// {"status", "effectiveDate", "authenticatorVersion", "url", "certificationDescriptor"}, in
// this order, the absent ones null.
qvd::Json status_report_json(const StatusReport& report);

}  // namespace zo::mds
