/*
 * Converts a backup envelope between its JSON text and the BackupEnvelope struct, and picks out
 * the details that an inspection shows. Reading refuses an oversized text first, offers the rest
 * to the quick reader, and hands whatever that declines to the strict one, which parses a document
 * and takes the members one after another until the first fault. Writing builds the small head as
 * JSON and then splices the payload text in by hand, so it depends on the exact ending of the
 * pretty layout.
 */
#include "ledger/backup_envelope.hpp"

#include <fmt/format.h>

#include "ledger/json_writer.hpp"
#include "ledger/key_store_quick_reader.hpp"
#include "qvd/text.hpp"
#include "support/strict_json.hpp"

namespace zo::ledger {
namespace {

using Document = strict_json::Document<qvd::Json>;
using Record = strict_json::RecordReader<qvd::Json>;
using strict_json::Pointer;

qvd::Result<BackupEncryptionInfo> read_encryption(const Record& envelope) {
  const qvd::Json* value = envelope.find("encryption");
  if (value == nullptr) return envelope.missing("encryption");
  auto record = Record::open(envelope.document(), *value, envelope.path("encryption"), "struct BackupEncryptionInfo",
                             {"method", "salt", "nonce", "credentialId", "productName", "aaguid"});
  if (!record) return record.failure();
  BackupEncryptionInfo info;
  // Required members are read in this order, so of several faulty ones the first listed is the one
  // reported.
  for (auto [name, member] : {std::pair{"method", &info.method}, {"salt", &info.salt}, {"nonce", &info.nonce}}) {
    auto text = record->text(name);
    if (!text) return text.failure();
    *member = std::move(*text);
  }
  for (auto [name, member] : {std::pair{"credentialId", &info.credential_id},
                              {"productName", &info.product_name},
                              {"aaguid", &info.aaguid}}) {
    // Two layers: the result fails on a bad member, while the optional inside it is empty for an
    // absent one. The test below looks only at the outer layer, so absence is passed on as an
    // empty optional.
    auto text = record->optional_text(name);
    if (!text) return text.failure();
    *member = std::move(*text);
  }
  return info;
}

qvd::Result<BackupEnvelope> read_envelope(const Document& doc) {
  auto record = Record::open(doc, doc.root(), Pointer(), "struct BackupEnvelope",
                             {"format", "version", "createdAt", "encryption", "payload"});
  if (!record) return record.failure();
  BackupEnvelope envelope;
  auto format = record->text("format");
  if (!format) return format.failure();
  envelope.format = std::move(*format);
  // The bound is what makes the narrowing cast below lossless: 4294967295 is accepted, 4294967296
  // is a failure rather than a wrap to 0.
  auto version = record->unsigned_integer("version", UINT32_MAX);
  if (!version) return version.failure();
  envelope.version = static_cast<std::uint32_t>(*version);
  auto created_at = record->text("createdAt");
  if (!created_at) return created_at.failure();
  envelope.created_at = std::move(*created_at);
  auto encryption = read_encryption(*record);
  if (!encryption) return encryption.failure();
  envelope.encryption = std::move(*encryption);
  auto payload = record->text("payload");
  if (!payload) return payload.failure();
  envelope.payload = std::move(*payload);
  return envelope;
}

qvd::Json encryption_json(const BackupEncryptionInfo& info) {
  qvd::Json json = {{"method", info.method}, {"salt", info.salt}, {"nonce", info.nonce}};
  if (info.credential_id) json["credentialId"] = *info.credential_id;
  if (info.product_name) json["productName"] = *info.product_name;
  if (info.aaguid) json["aaguid"] = *info.aaguid;
  return json;
}

}  // namespace

qvd::Result<BackupEnvelope> deserialize_backup_envelope(std::string_view text) {
  if (text.size() > kMaxBackupFileBytes) {
    return qvd::fail(fmt::format("the file is larger than {} bytes", kMaxBackupFileBytes));
  }
  // An empty answer is no verdict on the text; it only passes the decision, and the wording of any
  // failure, to the strict reader.
  if (std::optional<BackupEnvelope> quick = read_backup_envelope_quickly(text)) return std::move(*quick);
  return deserialize_backup_envelope_strictly(text);
}

qvd::Result<BackupEnvelope> deserialize_backup_envelope_strictly(std::string_view text) {
  auto doc = Document::parse(text, kMaxBackupDepth);
  if (!doc) return doc.failure();
  return read_envelope(*doc);
}

// Everything but the payload goes through the writer; the payload, megabytes of text, is
// appended to the writer's text as the pretty layout places a last member, without a DOM's copies.
qvd::Result<std::string> serialize_backup_envelope(const BackupEnvelope& envelope) {
  const qvd::Json head = {{"format", envelope.format},
                          {"version", envelope.version},
                          {"createdAt", envelope.created_at},
                          {"encryption", encryption_json(envelope.encryption)}};
  auto text = write_json(head, JsonLayout::pretty);
  if (!text) return text;
  // The payload bypasses the writer, so its encoding has to be checked here.
  if (!qvd::is_valid_utf8(envelope.payload)) return qvd::fail("invalid UTF-8 in a string");
  // Cuts the two bytes that close the object, leaving the text right after the brace of
  // `encryption`, where a comma can follow. This needs the writer to end in exactly "\n}"; a
  // trailing newline or a compact layout would make the cut land in the wrong place.
  text->resize(text->size() - std::string_view("\n}").size());
  // The framing takes 19 bytes: 15 for the comma, line break, indent and member name, 2 for the
  // quotes and 2 for the closing. 32 covers that, so a payload that needs no escaping, as
  // Base64url does not, is appended without another reallocation.
  text->reserve(text->size() + envelope.payload.size() + 32);
  *text += ",\n  \"payload\": ";
  append_json_string(*text, envelope.payload);
  *text += "\n}";
  return text;
}

// The credential ID is reduced to whether it is present; an empty string in the file still counts
// as present.
qvd::Json backup_file_info(const BackupEnvelope& envelope) {
  const BackupEncryptionInfo& info = envelope.encryption;
  return {{"format", envelope.format},
          {"version", envelope.version},
          {"createdAt", envelope.created_at},
          {"encryptionMethod", info.method},
          {"productName", qvd::or_null(info.product_name)},
          {"aaguid", qvd::or_null(info.aaguid)},
          {"hasCredentialId", info.credential_id.has_value()}};
}

}  // namespace zo::ledger
