/*
 * Turns the text of keys.json into records, trying the quick reader first and otherwise parsing a
 * document and walking it from the root through the `keys` array to each record's members. Every
 * step hands the first failure up as it is, so a caller gets either all the records or one
 * message. Members are read in a fixed order, whatever their order in the text, and that order
 * decides which of several faults is reported.
 */
#include "ledger/key_store_reader.hpp"

#include <cstdint>

#include <fmt/format.h>

#include "ledger/key_store_quick_reader.hpp"
#include "ledger/ledger_file_read.hpp"
#include "ledger/record_members.hpp"

namespace zo::ledger {
namespace {

using Record = LedgerRecord;
using strict_json::Pointer;

// Copies the object out of the document, so the result does not depend on the document's life. The
// values are not checked against any template here.
qvd::Result<CustomFieldValues> read_custom_fields(const Record& record) {
  const nlohmann::json* values = record.find("customFields");
  if (values == nullptr) return CustomFieldValues();
  // A null that is present is no object and fails here; only an absent member means empty.
  if (!values->is_object()) return record.wrong_type("customFields", "a map");
  return values->get_ref<const nlohmann::json::object_t&>();
}

// Reads the texts of `record` into the members they name, in the order given; the first
// failure ends it.
qvd::Result<void> read_texts(const Record& record,
                             std::initializer_list<std::pair<std::string_view, std::string*>> texts) {
  // On a failure the members read before it stay filled; read_record then drops its half-filled
  // key.
  for (const auto& [name, member] : texts) {
    auto text = record.text(name);
    if (!text) return text.failure();
    *member = std::move(*text);
  }
  return {};
}

qvd::Result<RegisteredKeyRecord> read_record(const LedgerDocument& doc, const nlohmann::json& value, Pointer at) {
  auto record = Record::open(doc, value, std::move(at), "struct RegisteredKeyRecord",
                             {"id", "credentialId", "protocol", "rpId", "nickname", "colorTag", "memo", "tags",
                              "productName", "aaguid", "registeredAt", "lastConnectedAt", "updatedAt", "customFields"});
  if (!record) return record.failure();
  RegisteredKeyRecord key;
  if (auto read = read_texts(*record, {{"id", &key.id}, {"credentialId", &key.credential_id}}); !read) {
    return read.failure();
  }
  // Read between two groups of texts to keep the written order of the members: a record with a
  // faulty `protocol` and a faulty `rpId` fails for `protocol`.
  auto protocol = record->text_or("protocol", "ctap2");
  if (!protocol) return protocol.failure();
  key.protocol = std::move(*protocol);
  if (auto read = read_texts(
          *record,
          {{"rpId", &key.rp_id}, {"nickname", &key.nickname}, {"colorTag", &key.color_tag}, {"memo", &key.memo}});
      !read) {
    return read.failure();
  }
  auto tags = text_list_member(*record, "tags", std::nullopt);
  if (!tags) return tags.failure();
  key.tags = std::move(*tags);
  if (auto read = read_texts(*record, {{"productName", &key.product_name},
                                       {"aaguid", &key.aaguid},
                                       {"registeredAt", &key.registered_at},
                                       {"lastConnectedAt", &key.last_connected_at}});
      !read) {
    return read.failure();
  }
  auto updated_at = record->optional_text("updatedAt");
  if (!updated_at) return updated_at.failure();
  key.updated_at = std::move(*updated_at);
  auto custom_fields = read_custom_fields(*record);
  if (!custom_fields) return custom_fields.failure();
  key.custom_fields = std::move(*custom_fields);
  return key;
}

}  // namespace

qvd::Result<std::vector<RegisteredKeyRecord>> deserialize_key_records(const LedgerDocument& doc,
                                                                      const nlohmann::json& array, const Pointer& at) {
  // Callers pass whatever value stands in the array's place, so its kind is checked here before it
  // is indexed.
  if (!array.is_array()) {
    return doc.fail_after(at, fmt::format("invalid type: {}, expected a sequence", strict_json::kind_name(array)));
  }
  std::vector<RegisteredKeyRecord> records;
  records.reserve(array.size());
  for (std::size_t index = 0; index < array.size(); ++index) {
    // The index extends the path, so that a failure inside a record is placed at that record.
    auto record = read_record(doc, array[index], at / index);
    if (!record) return record.failure();
    records.push_back(std::move(*record));
  }
  return records;
}

qvd::Result<KeyStoreFile> read_key_store_json(std::string_view text) {
  // Nothing from the quick reader is not a failure: the strict reader starts again from the
  // beginning of the same text.
  if (std::optional<KeyStoreFile> quick = read_key_store_quickly(text)) return std::move(*quick);
  return read_key_store_json_strictly(text);
}

qvd::Result<KeyStoreFile> read_key_store_json_strictly(std::string_view text) {
  // `keys` below points into this document, which must therefore live until the records are built.
  auto doc = LedgerDocument::parse(text, kMaxLedgerDepth);
  if (!doc) return doc.failure();
  auto root = Record::open(*doc, doc->root(), Pointer(), "struct KeyStoreFile", {"version", "keys"});
  if (!root) return root.failure();
  // The upper limit is what lets the cast to 32 bits at the end keep the value whole.
  auto version = root->unsigned_integer("version", UINT32_MAX);
  if (!version) return version.failure();
  const nlohmann::json* keys = root->find("keys");
  // A missing `keys` fails, while an empty array gives a file with no records.
  if (keys == nullptr) return root->missing("keys");
  auto records = deserialize_key_records(*doc, *keys, root->path("keys"));
  if (!records) return records.failure();
  return KeyStoreFile{static_cast<std::uint32_t>(*version), std::move(*records)};
}

}  // namespace zo::ledger
