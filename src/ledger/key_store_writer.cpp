#include "ledger/key_store_writer.hpp"

#include "ledger/json_writer.hpp"

namespace zo::ledger {

qvd::Json to_json(const RegisteredKeyRecord& record) {
  qvd::Json json = {
      {"id", record.id},
      {"credentialId", record.credential_id},
      {"protocol", record.protocol},
      {"rpId", record.rp_id},
      {"nickname", record.nickname},
      {"colorTag", record.color_tag},
      {"memo", record.memo},
      {"tags", record.tags},
      {"productName", record.product_name},
      {"aaguid", record.aaguid},
      {"registeredAt", record.registered_at},
      {"lastConnectedAt", record.last_connected_at},
  };
  if (record.updated_at) json["updatedAt"] = *record.updated_at;
  if (!record.custom_fields.empty()) json["customFields"] = record.custom_fields;
  return json;
}

qvd::Result<std::string> write_key_store_json(const KeyStoreFile& file) {
  qvd::Json keys = qvd::Json::array();
  for (const RegisteredKeyRecord& record : file.keys) keys.push_back(to_json(record));
  return write_json(qvd::Json{{"version", file.version}, {"keys", std::move(keys)}}, JsonLayout::pretty);
}

}  // namespace zo::ledger
