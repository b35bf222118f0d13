#include "ledger/key_store_writer.hpp"

#include <string_view>

#include "ledger/json_writer.hpp"
#include "qvd/text.hpp"

namespace zo::ledger {
namespace {

// keys.json written straight from the records: a DOM of 10,000 records would cost more than the
// rest of the save. The layout is json_writer.hpp's pretty layout, records at level 2.
class KeyStoreText {
 public:
  qvd::Result<std::string> write(std::uint32_t version, const std::vector<RegisteredKeyRecord>& keys) {
    out_.reserve(estimated_size(keys));
    out_ += "{\n  \"version\": ";
    out_ += std::to_string(version);
    out_ += ",\n  \"keys\": ";
    if (keys.empty()) out_ += "[]";
    for (std::size_t index = 0; index < keys.size(); ++index) {
      out_ += index == 0 ? "[\n    {" : ",\n    {";
      if (auto written = write_record(keys[index]); !written) return written.failure();
      out_ += "\n    }";
    }
    if (!keys.empty()) out_ += "\n  ]";
    out_ += "\n}";
    return std::move(out_);
  }

 private:
  // `"name": ` at the start of a record member's line; the first member opens no comma.
  void member(std::string_view name, bool first = false) {
    out_ += first ? "\n      \"" : ",\n      \"";
    out_ += name;
    out_ += "\": ";
  }

  bool text(std::string_view value) {
    if (!qvd::is_valid_utf8(value)) return false;
    append_json_string(out_, value);
    return true;
  }

  bool text_member(std::string_view name, std::string_view value, bool first = false) {
    member(name, first);
    return text(value);
  }

  bool tags(const std::vector<std::string>& values) {
    member("tags");
    if (values.empty()) out_ += "[]";
    for (std::size_t index = 0; index < values.size(); ++index) {
      out_ += index == 0 ? "[\n        " : ",\n        ";
      if (!text(values[index])) return false;
    }
    if (!values.empty()) out_ += "\n      ]";
    return true;
  }

  qvd::Result<void> custom_fields(const CustomFieldValues& values) {
    member("customFields");
    out_ += '{';
    bool first = true;
    for (const auto& [id, value] : values) {
      out_ += first ? "\n        " : ",\n        ";
      first = false;
      if (!text(id)) return invalid_text();
      out_ += ": ";
      if (auto written = append_json(out_, value, JsonLayout::pretty, 4); !written) return written;
    }
    out_ += "\n      }";
    return {};
  }

  // Room for the whole text at once: growing a string of megabytes step by step costs more
  // than writing it, each step a large allocation and a copy.
  static std::size_t estimated_size(const std::vector<RegisteredKeyRecord>& keys) {
    constexpr std::size_t kLayoutPerRecord = 320;  // names, quotation marks, indentation
    constexpr std::size_t kPerCustomField = 48;
    std::size_t size = 64;
    for (const RegisteredKeyRecord& record : keys) {
      size += kLayoutPerRecord + record.id.size() + record.credential_id.size() + record.protocol.size() +
              record.rp_id.size() + record.nickname.size() + record.color_tag.size() + record.memo.size() +
              record.product_name.size() + record.aaguid.size() + record.registered_at.size() +
              record.last_connected_at.size() + record.updated_at.value_or("").size() +
              kPerCustomField * record.custom_fields.size();
      for (const std::string& tag : record.tags) size += tag.size() + 12;
    }
    return size;
  }

  static qvd::Failure invalid_text() { return qvd::fail("invalid UTF-8 in a string"); }

  qvd::Result<void> write_record(const RegisteredKeyRecord& record) {
    const bool texts = text_member("id", record.id, true) && text_member("credentialId", record.credential_id) &&
                       text_member("protocol", record.protocol) && text_member("rpId", record.rp_id) &&
                       text_member("nickname", record.nickname) && text_member("colorTag", record.color_tag) &&
                       text_member("memo", record.memo) && tags(record.tags) &&
                       text_member("productName", record.product_name) && text_member("aaguid", record.aaguid) &&
                       text_member("registeredAt", record.registered_at) &&
                       text_member("lastConnectedAt", record.last_connected_at) &&
                       (!record.updated_at || text_member("updatedAt", *record.updated_at));
    if (!texts) return invalid_text();
    if (record.custom_fields.empty()) return {};
    return custom_fields(record.custom_fields);
  }

  std::string out_;
};

}  // namespace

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
  return KeyStoreText().write(file.version, file.keys);
}

qvd::Result<std::string> write_key_store_json(const std::vector<RegisteredKeyRecord>& keys) {
  return KeyStoreText().write(1, keys);
}

}  // namespace zo::ledger
