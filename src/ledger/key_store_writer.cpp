#include "ledger/key_store_writer.hpp"

#include <string_view>

#include "ledger/json_writer.hpp"
#include "qvd/text.hpp"

namespace zo::ledger {
namespace {

// keys.json, or the list as get_registered_keys answers it, written straight from the records: a
// DOM of 10,000 records would cost more than the rest of the save, or of the list. keys.json is
// json_writer.hpp's pretty layout, records at level 2; the answer is compact and writes the
// custom fields' values as nlohmann writes them, as every other answer does.
class RecordsText {
 public:
  explicit RecordsText(JsonLayout layout) : pretty_(layout == JsonLayout::pretty) {}

  qvd::Result<std::string> write_file(std::uint32_t version, const std::vector<RegisteredKeyRecord>& keys) {
    out_.reserve(estimated_size(keys));
    out_ += "{\n  \"version\": ";
    out_ += std::to_string(version);
    out_ += ",\n  \"keys\": ";
    if (auto written = records(keys, 1); !written) return written.failure();
    out_ += "\n}";
    return std::move(out_);
  }

  qvd::Result<std::string> write_list(const std::vector<RegisteredKeyRecord>& keys) {
    out_.reserve(estimated_size(keys));
    if (auto written = records(keys, 0); !written) return written.failure();
    return std::move(out_);
  }

 private:
  // Before a member or element at level `depth`: the pretty layout's line break and indentation.
  void line(std::size_t depth) {
    if (!pretty_) return;
    out_ += '\n';
    out_.append(2 * depth, ' ');
  }

  // The array of records at level `depth`.
  qvd::Result<void> records(const std::vector<RegisteredKeyRecord>& keys, std::size_t depth) {
    members_depth_ = depth + 2;
    out_ += '[';
    for (std::size_t index = 0; index < keys.size(); ++index) {
      if (index > 0) out_ += ',';
      line(depth + 1);
      out_ += '{';
      if (auto written = write_record(keys[index]); !written) return written;
      line(depth + 1);
      out_ += '}';
    }
    if (!keys.empty()) line(depth);
    out_ += ']';
    return {};
  }

  // `"name": ` of a record's member; the first member opens no comma.
  void member(std::string_view name, bool first = false) {
    if (!first) out_ += ',';
    line(members_depth_);
    out_ += '"';
    out_ += name;
    out_ += pretty_ ? "\": " : "\":";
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
    out_ += '[';
    for (std::size_t index = 0; index < values.size(); ++index) {
      if (index > 0) out_ += ',';
      line(members_depth_ + 1);
      if (!text(values[index])) return false;
    }
    if (!values.empty()) line(members_depth_);
    out_ += ']';
    return true;
  }

  qvd::Result<void> custom_fields(const CustomFieldValues& values) {
    member("customFields");
    out_ += '{';
    bool first = true;
    for (const auto& [id, value] : values) {
      if (!first) out_ += ',';
      first = false;
      line(members_depth_ + 1);
      if (!text(id)) return invalid_text();
      out_ += pretty_ ? ": " : ":";
      if (auto written = custom_field_value(value); !written) return written;
    }
    line(members_depth_);
    out_ += '}';
    return {};
  }

  qvd::Result<void> custom_field_value(const nlohmann::json& value) {
    if (pretty_) return append_json(out_, value, JsonLayout::pretty, members_depth_ + 1);
    try {
      out_ += value.dump();
    } catch (const nlohmann::json::exception&) {
      return invalid_text();
    }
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

  bool pretty_;
  std::size_t members_depth_ = 0;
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
  return RecordsText(JsonLayout::pretty).write_file(file.version, file.keys);
}

qvd::Result<std::string> write_key_store_json(const std::vector<RegisteredKeyRecord>& keys) {
  return RecordsText(JsonLayout::pretty).write_file(1, keys);
}

qvd::Result<std::string> write_record_list_json(const std::vector<RegisteredKeyRecord>& keys) {
  return RecordsText(JsonLayout::compact).write_list(keys);
}

}  // namespace zo::ledger
