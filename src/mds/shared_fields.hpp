#pragma once
// The members the downloaded payload and mds.json have in common, read by one reader so that
// both files follow the same rules. Each function fills the members of that name in either
// file's record type; members are read in the order listed, which decides the problem reported
// for a record with several.

#include <string>
#include <string_view>

#include "mds/record_fields.hpp"
#include "qvd/result.hpp"

namespace zo::mds {

// The payload may leave out a description, friendlyNames, statusReports and nextUpdate; the
// program writes every member of mds.json, so there they are required.
enum class FieldSource { payload, cache };

inline qvd::Result<std::string> read_listed_text(const ReadRecord& record, std::string_view name, FieldSource source) {
  return source == FieldSource::cache ? record.text(name) : record.text_or(name, "");
}

// legalHeader, no, nextUpdate: into a RawPayload or an MdsCache.
template <class Header>
qvd::Result<void> read_header_fields(const ReadRecord& record, FieldSource source, Header& out) {
  auto legal_header = record.text_or("legalHeader", "");
  if (!legal_header) return legal_header.failure();
  out.legal_header = std::move(*legal_header);
  auto no = record.unsigned_integer("no");
  if (!no) return no.failure();
  out.no = *no;
  auto next_update = read_listed_text(record, "nextUpdate", source);
  if (!next_update) return next_update.failure();
  out.next_update = std::move(*next_update);
  return {};
}

// legalHeader, description, friendlyNames, authenticatorVersion, icon: into a RawStatement or an
// MdsCacheEntry.
template <class Statement>
qvd::Result<void> read_statement_fields(const ReadRecord& record, FieldSource source, Statement& out) {
  auto legal_header = record.text_or("legalHeader", "");
  if (!legal_header) return legal_header.failure();
  out.legal_header = std::move(*legal_header);
  auto description = read_listed_text(record, "description", source);
  if (!description) return description.failure();
  out.description = std::move(*description);
  auto friendly_names = read_text_map(record, "friendlyNames", source == FieldSource::cache);
  if (!friendly_names) return friendly_names.failure();
  out.friendly_names = std::move(*friendly_names);
  auto authenticator_version = record.optional_unsigned_integer("authenticatorVersion");
  if (!authenticator_version) return authenticator_version.failure();
  out.authenticator_version = *authenticator_version;
  auto icon = record.optional_text("icon");
  if (!icon) return icon.failure();
  out.icon = std::move(*icon);
  return {};
}

// statusReports, timeOfLastStatusChange: into a RawEntry or an MdsCacheEntry.
template <class Entry>
qvd::Result<void> read_status_fields(const ReadRecord& record, FieldSource source, Entry& out) {
  auto status_reports = read_status_reports(record, "statusReports", source == FieldSource::cache);
  if (!status_reports) return status_reports.failure();
  out.status_reports = std::move(*status_reports);
  auto time_of_last_status_change = record.optional_text("timeOfLastStatusChange");
  if (!time_of_last_status_change) return time_of_last_status_change.failure();
  out.time_of_last_status_change = std::move(*time_of_last_status_change);
  return {};
}

}  // namespace zo::mds
