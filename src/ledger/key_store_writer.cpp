#include "ledger/key_store_writer.hpp"

#include <string_view>

#include "ledger/json_writer.hpp"
#include "qvd/text.hpp"

namespace zo::ledger {
namespace {

// Where each layout puts its white space around a record's parts; the pretty one is
// json_writer.hpp's layout with records at level 2.
struct RecordLayout {
  std::string_view member_first, member_next, colon;
  std::string_view item_first, item_next, list_close, map_close, record_close;
  JsonLayout values;
};

constexpr RecordLayout kPrettyRecord{"\n      \"", ",\n      \"", "\": ", "\n        ", ",\n        ",
                                     "\n      ]",   "\n      }",   "\n    }", JsonLayout::pretty};
constexpr RecordLayout kCompactRecord{"\"", ",\"", "\":", "", ",", "]", "}", "}", JsonLayout::compact};

// Records written straight into text: a DOM of 10,000 records would cost more than the rest of
// a save or an export.
class RecordText {
 public:
  RecordText(std::string& out, const RecordLayout& layout) : out_(out), layout_(layout) {}

  qvd::Result<void> write(const RegisteredKeyRecord& record) {
    out_ += '{';
    const bool texts = text_member("id", record.id, true) && text_member("credentialId", record.credential_id) &&
                       text_member("protocol", record.protocol) && text_member("rpId", record.rp_id) &&
                       text_member("nickname", record.nickname) && text_member("colorTag", record.color_tag) &&
                       text_member("memo", record.memo) && tags(record.tags) &&
                       text_member("productName", record.product_name) && text_member("aaguid", record.aaguid) &&
                       text_member("registeredAt", record.registered_at) &&
                       text_member("lastConnectedAt", record.last_connected_at) &&
                       (!record.updated_at || text_member("updatedAt", *record.updated_at));
    if (!texts) return invalid_text();
    if (!record.custom_fields.empty()) {
      if (auto written = custom_fields(record.custom_fields); !written) return written;
    }
    out_ += layout_.record_close;
    return {};
  }

 private:
  // `"name": ` at the start of a record member; the first member opens no comma.
  void member(std::string_view name, bool first = false) {
    out_ += first ? layout_.member_first : layout_.member_next;
    out_ += name;
    out_ += layout_.colon;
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
    if (values.empty()) {
      out_ += "[]";
      return true;
    }
    out_ += '[';
    for (std::size_t index = 0; index < values.size(); ++index) {
      out_ += index == 0 ? layout_.item_first : layout_.item_next;
      if (!text(values[index])) return false;
    }
    out_ += layout_.list_close;
    return true;
  }

  qvd::Result<void> custom_fields(const CustomFieldValues& values) {
    member("customFields");
    out_ += '{';
    bool first = true;
    for (const auto& [id, value] : values) {
      out_ += first ? layout_.item_first : layout_.item_next;
      first = false;
      if (!text(id)) return invalid_text();
      out_ += layout_.colon.substr(1);
      if (auto written = append_json(out_, value, layout_.values, 4); !written) return written;
    }
    out_ += layout_.map_close;
    return {};
  }

  static qvd::Failure invalid_text() { return qvd::fail("invalid UTF-8 in a string"); }

  std::string& out_;
  const RecordLayout& layout_;
};

// Room for the whole text at once: growing a string of megabytes step by step costs more than
// writing it, each step a large allocation and a copy.
std::size_t estimated_size(const std::vector<RegisteredKeyRecord>& keys) {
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

qvd::Result<std::string> key_store_text(std::uint32_t version, const std::vector<RegisteredKeyRecord>& keys) {
  std::string out;
  out.reserve(estimated_size(keys));
  out += "{\n  \"version\": ";
  out += std::to_string(version);
  out += ",\n  \"keys\": ";
  if (keys.empty()) out += "[]";
  RecordText records(out, kPrettyRecord);
  for (std::size_t index = 0; index < keys.size(); ++index) {
    out += index == 0 ? "[\n    " : ",\n    ";
    if (auto written = records.write(keys[index]); !written) return written.failure();
  }
  if (!keys.empty()) out += "\n  ]";
  out += "\n}";
  return out;
}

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

qvd::Result<std::string> write_key_store_json(const KeyStoreFile& file) { return key_store_text(file.version, file.keys); }

qvd::Result<std::string> write_key_store_json(const std::vector<RegisteredKeyRecord>& keys) {
  return key_store_text(1, keys);
}

qvd::Result<void> append_key_records_compact(std::string& out, const std::vector<RegisteredKeyRecord>& keys) {
  out.reserve(out.size() + estimated_size(keys));
  out += '[';
  RecordText records(out, kCompactRecord);
  for (std::size_t index = 0; index < keys.size(); ++index) {
    if (index > 0) out += ',';
    if (auto written = records.write(keys[index]); !written) return written;
  }
  out += ']';
  return {};
}

}  // namespace zo::ledger
