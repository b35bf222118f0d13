/*
 * Turns a BackupPayload into compact JSON text and back. Writing joins separately written pieces
 * into one string. Reading tries the quick reader first and falls back to the strict one, which
 * parses the text, opens the root as a record and fills the payload member by member. The first
 * failure ends either direction and is handed up, so a caller gets a whole payload or a reason.
 */
#include "ledger/backup_payload.hpp"

#include <fmt/format.h>

#include "ledger/json_writer.hpp"
#include "ledger/key_store_quick_reader.hpp"
#include "ledger/key_store_reader.hpp"
#include "ledger/key_store_writer.hpp"
#include "ledger/ledger_file_read.hpp"
#include "ledger/ledger_template_json.hpp"
#include "ledger/record_members.hpp"
#include "qvd/text.hpp"

namespace zo::ledger {
namespace {

using strict_json::Pointer;

qvd::Result<device::FingerprintNameMap> read_fingerprint_names(const LedgerRecord& root) {
  const nlohmann::json* value = root.find("fingerprintNames");
  if (value == nullptr) return root.missing("fingerprintNames");
  if (!value->is_object()) return root.wrong_type("fingerprintNames", "a map");
  device::FingerprintNameMap names;
  for (const auto& [id, name] : value->items()) {
    if (!name.is_string()) {
      // The id joins the path, so the failure points at the one entry whose value is not text;
      // names read before it are dropped with the map.
      return root.document().fail_after(
          root.path("fingerprintNames") / id,
          fmt::format("invalid type: {}, expected a string", strict_json::kind_name(name)));
    }
    names[id] = name.get<std::string>();
  }
  return names;
}

qvd::Result<std::optional<LedgerTemplate>> read_backup_template(const LedgerRecord& root) {
  const nlohmann::json* value = root.find("ledgerTemplate");
  // A missing member and an explicit null both give an empty optional inside a successful result,
  // while a template that is present but unreadable is a failure.
  if (value == nullptr || value->is_null()) return std::optional<LedgerTemplate>();
  auto ledger_template = read_ledger_template(root.document(), *value, root.path("ledgerTemplate"));
  if (!ledger_template) return ledger_template.failure();
  return std::optional(std::move(*ledger_template));
}

qvd::Result<BackupPayload> read_payload(const LedgerRecord& root) {
  BackupPayload payload;
  // The upper bound keeps the cast below lossless: 4294967296 must not wrap to 0.
  auto version = root.unsigned_integer("version", UINT32_MAX);
  if (!version) return version.failure();
  payload.version = static_cast<std::uint32_t>(*version);
  auto exported_at = root.text("exportedAt");
  if (!exported_at) return exported_at.failure();
  payload.exported_at = std::move(*exported_at);
  const nlohmann::json* keys = root.find("keys");
  if (keys == nullptr) return root.missing("keys");
  auto records = deserialize_key_records(root.document(), *keys, root.path("keys"));
  if (!records) return records.failure();
  payload.keys = std::move(*records);
  auto names = read_fingerprint_names(root);
  if (!names) return names.failure();
  payload.fingerprint_names = std::move(*names);
  auto ledger_template = read_backup_template(root);
  if (!ledger_template) return ledger_template.failure();
  payload.ledger_template = std::move(*ledger_template);
  return payload;
}

}  // namespace

// Written straight into text, the records above all: the payload of a large ledger is megabytes.
qvd::Result<std::string> serialize_backup_payload(const BackupPayload& payload) {
  // Checked up front because append_json_string hands back nothing that is looked at here, unlike
  // the other writers, whose failures are returned below.
  if (!qvd::is_valid_utf8(payload.exported_at)) return qvd::fail("invalid UTF-8 in a string");
  // The punctuation between members lives in these literals: version 1 starts the text as
  // {"version":1,"exportedAt": and a new member needs its own comma here, plus a name and a read
  // on the strict side.
  std::string out = "{\"version\":" + std::to_string(payload.version) + ",\"exportedAt\":";
  append_json_string(out, payload.exported_at);
  out += ",\"keys\":";
  auto records = write_record_list_json(payload.keys);
  if (!records) return records.failure();
  out += *records;
  auto names = write_json(qvd::Json(payload.fingerprint_names), JsonLayout::compact);
  if (!names) return names.failure();
  out += ",\"fingerprintNames\":" + *names;
  // An absent template is written as null rather than left out, and read_backup_template turns
  // that null back into an absent one.
  auto ledger_template = write_json(payload.ledger_template ? to_json(*payload.ledger_template) : qvd::Json(nullptr),
                                    JsonLayout::compact);
  if (!ledger_template) return ledger_template.failure();
  out += ",\"ledgerTemplate\":" + *ledger_template + "}";
  return out;
}

qvd::Result<BackupPayload> deserialize_backup_payload(std::string_view text) {
  // An empty optional carries no reason and is no verdict on the text; it only passes the decision
  // to the strict reader.
  if (std::optional<BackupPayload> quick = read_backup_payload_quickly(text)) return std::move(*quick);
  return deserialize_backup_payload_strictly(text);
}

qvd::Result<BackupPayload> deserialize_backup_payload_strictly(std::string_view text) {
  auto doc = LedgerDocument::parse(text, kMaxLedgerDepth);
  if (!doc) return doc.failure();
  auto root = LedgerRecord::open(*doc, doc->root(), Pointer(), "struct BackupPayload",
                                 {"version", "exportedAt", "keys", "fingerprintNames", "ledgerTemplate"});
  if (!root) return root.failure();
  return read_payload(*root);
}

}  // namespace zo::ledger
